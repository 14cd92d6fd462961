#!/bin/bash
# The bash completion offers the commands, each command's options, the add-on files, and the
# names of installed packs and worlds (from the built program, on a fixture game folder with
# spaces and quotes in its names), with the bash-completion helpers stubbed so it runs without
# that package.
set -u
script=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
fx=$(mktemp -d)
trap 'rm -rf "$work" "$fx"' EXIT
cd "$work"
touch a.mcpack b.mcaddon c.mcworld d.mctemplate e.txt
mkdir folder
# The fixture lives in a folder of its own, out of the file offers below.
mkdir -p "$fx/bin"
ln -s "$program" "$fx/bin/quillfen"
PATH=$fx/bin:$PATH

pack() {  # folder name module-type uuid-suffix
    mkdir -p "$fx/game dir/$1"
    cat >"$fx/game dir/$1/manifest.json" <<EOF
{"format_version": 2, "header": {"name": "$2", "uuid": "cccccccc-0000-4000-8000-00000000000$4", "version": [1, 0, 0]},
 "modules": [{"type": "$3", "uuid": "cccccccc-0000-4000-8000-00000000010$4", "version": [1, 0, 0]}]}
EOF
}
pack "behavior_packs/Solo BP" "Solo Colours" data 1
pack "resource_packs/Solo RP" "Solo Colours" resources 2
pack "resource_packs/Quote" "Don't Panic" resources 3
pack "skin_packs/Capes" "Solar Capes" skin_pack 4
mkdir -p "$fx/game dir/minecraftWorlds/w1" "$fx/game dir/minecraftWorlds/w2"
echo "Sunny Isle" >"$fx/game dir/minecraftWorlds/w1/levelname.txt"
echo "Sunset" >"$fx/game dir/minecraftWorlds/w2/levelname.txt"
touch "$fx/game dir/minecraftWorlds/w1/level.dat" "$fx/game dir/minecraftWorlds/w2/level.dat"

_init_completion() {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    split=false
}
_filedir() {
    local pattern=${1-}
    if [[ $pattern == -d ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    elif [[ -n $pattern ]]; then
        shopt -s extglob
        COMPREPLY=($(compgen -f -X "!*.$pattern" -- "$cur") $(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
compopt() { :; }
# shellcheck source=/dev/null
source "$script"

failures=0
expect() {
    local line=$1 want=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quillfen
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [[ $got != "$want " ]]; then
        echo "'$line': expected '$want', got '$got'"
        failures=$((failures + 1))
    fi
}

# Each word of the command line as one argument, for words with spaces; the offers joined by "|".
expect_words() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quillfen
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    if [[ $got != "$want" ]]; then
        echo "'$*': expected '$want', got '$got'"
        failures=$((failures + 1))
    fi
}

expect "quillfen " "check config doctor enable help import list remove"
expect "quillfen im" "import"
expect "quillfen import " "a.mcpack b.mcaddon c.mcworld d.mctemplate folder"
expect "quillfen check --game-dir folder " "a.mcpack b.mcaddon c.mcworld d.mctemplate folder"
expect "quillfen import --no" "--notify"
expect "quillfen list --j" "--json"
expect "quillfen remove --f" "--force"
expect "quillfen enable --w" "--world"
expect "quillfen --log-level w" "warning"
expect "quillfen --game-dir " "folder"
expect "quillfen --game-dir folder l" "list"
expect "quillfen --head" "--headless"
expect "quillfen help re" "remove"
expect "quillfen config " "game-dir"
expect "quillfen doctor --j" "--json"
data=(--data-dir "$fx/data")
expect_words "Don't Panic|Solar Capes|Solo Colours" quillfen --game-dir "$fx/game dir" "${data[@]}" remove ""
expect_words "Solar Capes|Solo Colours" quillfen --game-dir "$fx/game dir" "${data[@]}" remove "So"
expect_words "Solo Colours" quillfen --game-dir="$fx/game\ dir" "${data[@]}" remove 'Solo\ C'
expect_words "Don't Panic" quillfen --game-dir "$fx/game dir" "${data[@]}" remove '"Don'
expect_words "Solo Colours" quillfen --game-dir "$fx/game dir" "${data[@]}" enable --world w1 "S"
expect_words "Sunny Isle|Sunset" quillfen --game-dir "$fx/game dir" "${data[@]}" enable --world "Sun"
expect_words "Sunny Isle" quillfen --game-dir "$fx/game dir" "${data[@]}" enable "--world" 'Sunny\ '
expect_words "" quillfen --game-dir "$work/nowhere" "${data[@]}" remove ""
[[ $failures == 0 ]] && echo ok
exit $((failures > 0))
