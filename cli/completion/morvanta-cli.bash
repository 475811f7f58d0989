# Bash completion of morvanta-cli: the commands, each command's options as its
# --help lists them, the size presets after -s/--size, the dresses after
# --first-dress/--next-dress, folders after -o of split and -C of extract, and
# file names everywhere else. Works without the bash-completion package.

_morvanta_cli_options() {
    case $1 in
    split)
        echo "-o --output -s --size --first-number --first-rule --next-rule --first-ext --next-ext" \
             "--first-dress --next-dress --first-stub --next-stub --name --source-name --zip" \
             "--extract-path --caption --description --about --image --mask --message" \
             "--recovery --recovery-files --encrypt --password-file -f --force --skip-existing" \
             "--json -q --quiet -h --help" ;;
    weld) echo "-o --output --password-file -f --force --ignore-recovery -q --quiet -h --help" ;;
    extract) echo "-C --directory --password-file -f --force --skip-existing --ignore-recovery -q --quiet -h --help" ;;
    info) echo "--json -h --help" ;;
    verify) echo "--password-file --ignore-recovery --json -q --quiet -h --help" ;;
    repair) echo "--password-file -f --force -q --quiet -h --help" ;;
    recover-create) echo "-r --recovery --recovery-files -f --force --password-file -q --quiet -h --help" ;;
    esac
}

# What the value of an option is: a kind below, or "" for an option that takes none.
_morvanta_cli_value_kind() {
    case $1:$2 in
    split:-s | split:--size) echo size ;;
    split:--first-dress | split:--next-dress) echo dress ;;
    split:-o | split:--output | extract:-C | extract:--directory) echo folder ;;
    weld:-o | weld:--output | *:--password-file | split:--first-stub | split:--next-stub | \
        split:--image | split:--mask) echo file ;;
    split:--first-number | split:--first-rule | split:--next-rule | split:--first-ext | \
        split:--next-ext | split:--name | split:--source-name | split:--extract-path | \
        split:--caption | split:--description | split:--about | split:--message | \
        *:--recovery | *:-r | *:--recovery-files) echo text ;;
    esac
}

# Adds the file (or folder) names that start with $2, each behind $3.
_morvanta_cli_files() {
    local IFS=$'\n' name
    compopt -o filenames 2>/dev/null
    for name in $(compgen "$([[ $1 == folder ]] && echo -d || echo -f)" -- "$2"); do
        COMPREPLY+=("$3$name")
    done
}

_morvanta_cli() {
    COMPREPLY=()
    local commands="split weld extract info verify repair recover-create help"

    # The words after the program, the one under the cursor last. Where "=" breaks
    # words, bash hands "--size=cd" over as "--size" "=" "cd": put it together.
    local words=() i word
    for ((i = 1; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ ${#words[@]} -gt 0 && ($word == = || ${words[-1]} == --*=) ]]; then
            words[-1]+=$word
        else
            words+=("$word")
        fi
    done
    local cur=${words[-1]}
    unset 'words[-1]'

    if [[ ${#words[@]} -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
        return
    fi
    local command=${words[0]}
    if [[ $command == help ]]; then
        [[ ${#words[@]} -eq 1 ]] && mapfile -t COMPREPLY < <(compgen -W "${commands% help}" -- "$cur")
        return
    fi
    local options
    options=$(_morvanta_cli_options "$command")
    [[ -n $options ]] || return

    # After "--" every word is a file name.
    for word in "${words[@]:1}"; do
        if [[ $word == -- ]]; then
            _morvanta_cli_files file "$cur" ""
            return
        fi
    done

    # The value of an option: in the word itself ("--size=cd"), or the word after
    # the option ("-s cd"). Bash replaces only what follows the last word break,
    # so "--size=" goes before each answer only where "=" breaks no words.
    local option="" value=$cur prefix=""
    if [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        value=${cur#*=}
        [[ $COMP_WORDBREAKS == *=* ]] || prefix="$option="
    elif [[ ${#words[@]} -gt 1 && ${words[-1]} == -* && ${words[-1]} != *=* ]]; then
        option=${words[-1]}
    fi
    local kind
    kind=$(_morvanta_cli_value_kind "$command" "$option")
    case $kind in
    size)
        mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "floppy-1.2 floppy-1.44 floppy-2.88 cd-650 cd-700
            2gb-limit fat32 mail-25 recommended" -- "$value") ;;
    dress) mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "exe custom bare" -- "$value") ;;
    folder | file) _morvanta_cli_files "$kind" "$value" "$prefix" ;;
    text) ;;
    *)
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        else
            _morvanta_cli_files file "$cur" ""
        fi ;;
    esac
}

complete -F _morvanta_cli morvanta-cli
