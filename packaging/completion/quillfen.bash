# bash completion for quillfen                                 -*- shell-script -*-

# Names of what is installed, from the program itself ("quillfen complete WHAT"): one a line,
# matched against the word as typed with its quoting taken off, and handed to readline as file
# names are, so that it quotes spaces and other characters the way the user began to.
_quillfen_names()
{
    local what=$1 want=$cur name
    case $want in
        \"* | \'*) want=${want:1} ;;
    esac
    want=${want//\\/}
    local -a args=(complete "$what")
    [[ -n $game_dir ]] && args+=(--game-dir="$game_dir")
    [[ -n $data_dir ]] && args+=(--data-dir="$data_dir")
    COMPREPLY=()
    while IFS= read -r name; do
        [[ $name == "$want"* ]] && COMPREPLY+=("$name")
    done < <("${words[0]}" "${args[@]}" 2>/dev/null)
    compopt -o filenames 2>/dev/null
}

# An option's value as typed, without its quoting; a leading ~/ is the home folder.
_quillfen_value()
{
    local value=$1
    case $value in
        \"*\" | \'*\') value=${value:1:${#value}-2} ;;
    esac
    value=${value//\\/}
    [[ $value == "~/"* ]] && value=$HOME/${value:2}
    printf '%s' "$value"
}

_quillfen()
{
    local cur prev words cword split
    _init_completion -s || return

    local commands="import check list remove enable doctor config help"
    local common="--game-dir --data-dir --log-level --log-file --help --version"
    local app="--headless --script --screenshots --scene --assets --ads --system-language
        --config-url --probe-url --frame-step --screen --dpi --safe-area --game-version"

    # The command is the first word that is not an option or an option's value; the game and
    # data folders given are the ones the names come from.
    local command="" i game_dir="" data_dir=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --game-dir=*) game_dir=$(_quillfen_value "${words[i]#*=}") ;;
            --data-dir=*) data_dir=$(_quillfen_value "${words[i]#*=}") ;;
            --game-dir) game_dir=$(_quillfen_value "${words[i + 1]-}") ;;&
            --data-dir) data_dir=$(_quillfen_value "${words[i + 1]-}") ;;&
            --game-dir | --data-dir | --log-level | --log-file | --script | --screenshots | \
                --scene | --assets | --ads | --system-language | --config-url | --probe-url | \
                --frame-step | --screen | --dpi | --safe-area | --game-version | --world | --name-encoding)
                ((i++))
                ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --game-dir | --data-dir | --screenshots | --assets)
            _filedir -d
            return
            ;;
        --script | --log-file)
            _filedir
            return
            ;;
        --scene)
            _filedir json
            return
            ;;
        --log-level)
            COMPREPLY=($(compgen -W "info warning error" -- "$cur"))
            return
            ;;
        --ads)
            COMPREPLY=($(compgen -W "fill nofill slow offline" -- "$cur"))
            return
            ;;
        --system-language)
            COMPREPLY=($(compgen -W "English Russian Indonesian" -- "$cur"))
            return
            ;;
        --world)
            _quillfen_names worlds
            return
            ;;
        --config-url | --probe-url | --frame-step | --screen | --dpi | --safe-area | \
            --game-version | --name-encoding)
            return
            ;;
    esac
    $split && return

    case $command in
        import | check)
            if [[ $cur == -* ]]; then
                local own=""
                [[ $command == import ]] && own="--notify"
                COMPREPLY=($(compgen -W "$own --game-version --name-encoding $common" -- "$cur"))
            else
                _filedir '@(mcpack|mcaddon|mcworld|mctemplate)'
            fi
            ;;
        list)
            COMPREPLY=($(compgen -W "--json $common" -- "$cur"))
            ;;
        remove)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--force $common" -- "$cur"))
            else
                _quillfen_names packs
            fi
            ;;
        enable)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--world $common" -- "$cur"))
            else
                _quillfen_names world-packs
            fi
            ;;
        doctor)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--json --game-version $common" -- "$cur"))
            else
                _quillfen_names packs
            fi
            ;;
        config)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--unset $common" -- "$cur"))
            elif [[ $prev == game-dir ]]; then
                _filedir -d
            else
                COMPREPLY=($(compgen -W "game-dir" -- "$cur"))
            fi
            ;;
        help)
            COMPREPLY=($(compgen -W "import check list remove enable doctor config" -- "$cur"))
            ;;
        *)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$common $app" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            fi
            ;;
    esac
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
} &&
    complete -F _quillfen quillfen

# ex: filetype=sh
