# bash completion for quillfen                                 -*- shell-script -*-

_quillfen()
{
    local cur prev words cword split
    _init_completion -s || return

    local commands="import check list remove enable help"
    local common="--game-dir --data-dir --log-level --log-file --help --version"
    local app="--headless --script --screenshots --scene --assets --ads --system-language
        --config-url --probe-url --frame-step --screen --dpi --safe-area --game-version"

    # The command is the first word that is not an option or an option's value.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --game-dir | --data-dir | --log-level | --log-file | --script | --screenshots | \
                --scene | --assets | --ads | --system-language | --config-url | --probe-url | \
                --frame-step | --screen | --dpi | --safe-area | --game-version | --world)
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
        --config-url | --probe-url | --frame-step | --screen | --dpi | --safe-area | \
            --game-version | --world | --name-encoding)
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
            COMPREPLY=($(compgen -W "--force $common" -- "$cur"))
            ;;
        enable)
            COMPREPLY=($(compgen -W "--world $common" -- "$cur"))
            ;;
        help)
            COMPREPLY=($(compgen -W "import check list remove enable" -- "$cur"))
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
