#!/bin/sh
# The manual page renders without a warning at the usual widths, and names every command and
# option that --help names, and describes every script command it lists.
set -eu
page=$1 app=$2
if ! command -v groff >/dev/null 2>&1; then
    echo "groff is not installed: skipped"
    exit 0
fi
for width in 70 80 120; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -rLL=${width}n -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "at $width columns: $warnings"
        exit 1
    fi
done
text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -rLL=200n "$page" 2>/dev/null | sed 's/.\x08//g')
missing=""
for word in $("$app" --help | grep -o -- '--[a-z-]*' | sort -u) import check list remove enable doctor config \
    $(for c in import check list remove enable doctor config; do "$app" "$c" --help | grep -o -- '--[a-z-]*'; done | sort -u); do
    case $text in
        *"$word"*) ;;
        *) missing="$missing $word" ;;
    esac
done
# A script command has an entry of its own: the word at the start of a line, as a tag.
for command in $("$app" --help | sed -n '/^Script commands/,/^PATH/p' | sed -n 's/^  \([a-z-]*\) .*/\1/p'); do
    printf '%s\n' "$text" | grep -Eq "^ +$command( |\$)" || missing="$missing $command"
done
if [ -n "$missing" ]; then
    echo "the manual page does not name:$missing"
    exit 1
fi
echo ok
