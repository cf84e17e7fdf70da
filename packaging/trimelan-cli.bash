# Bash completion of trimelan-cli. The commands, their options and the values of most options
# come from the tool's own --help, so the completion knows what the installed tool has. The help
# is read in UTF-8 whatever the session's locale (it follows the locale's encoding).

_trimelan_cli() {
    local cur prev words cword
    _init_completion -s || return

    # The command is the first word; its options and operands follow it.
    local tool=${words[0]} command=""
    ((cword > 1)) && [[ ${words[1]} != -* ]] && command=${words[1]}

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            local commands
            commands=$(LC_ALL=C.UTF-8 "$tool" --help 2>/dev/null |
                sed -n '/^Команды:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    case $prev in
        --rule | --mode | --encoding | --unit | --method | --format)
            # The values as the command's --help lists them: "  --rule all|no-sundays|...".
            local values
            values=$(LC_ALL=C.UTF-8 "$tool" "$command" --help 2>/dev/null |
                sed -n "s/^ *$prev \([a-z0-9][a-z0-9|-]*\).*/\1/p" | head -n 1 | tr '|' ' ')
            COMPREPLY=($(compgen -W "$values" -- "$cur"))
            return
            ;;
        --reason)
            COMPREPLY=($(compgen -W 'general reduction' -- "$cur"))
            return
            ;;
        --data-dir)
            _filedir -d
            return
            ;;
        --output)
            _filedir
            return
            ;;
        --date1 | --date2 | --count | --period | --threads | --from | --to | --start | --days | \
            --annual | --hired | --until | --dismissed | --used | --unpaid | --excluded | --event | \
            --exclude | --before | --birth | --months | --weeks | --absence | --hours)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        # leave's working-year forms (--balance, --compensation) have options of their own help.
        options=$({
            LC_ALL=C.UTF-8 "$tool" "$command" --help
            [[ $command == leave ]] && LC_ALL=C.UTF-8 "$tool" leave --balance --help
        } 2>/dev/null | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    if [[ $command == holiday && $cword -eq 2 ]]; then
        COMPREPLY=($(compgen -W 'mark transfer work short unmark import default' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _trimelan_cli trimelan-cli
