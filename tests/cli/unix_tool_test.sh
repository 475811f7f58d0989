#!/usr/bin/env bash
# The native tool as Unix users meet it. One group a run:
#   man_page         doc/morvanta-cli.1 renders without warnings and says what
#                    each command's --help says: the commands, every option, the
#                    presets; its exit status entries are README.md's table and
#                    the codes of cli/exit_codes.h
#   bash_completion  the completion, sourced into bash, answers command lines
#   install          cmake --install puts the tool, its manual page and its
#                    completion under a prefix, where man and bash find them,
#                    and its data files in PREFIX/share/morvanta, where the
#                    installed tool finds them (files beside it come first)
# Usage: unix_tool_test.sh GROUP TOOL SOURCE-DIR BUILD-DIR
set -uo pipefail
group=$1 tool=$(realpath "$2") source_dir=$(realpath "$3") build_dir=$(realpath "$4")
man_page=$source_dir/doc/morvanta-cli.1
completion=$source_dir/cli/completion/morvanta-cli.bash
commands=(split weld extract info verify repair recover-create)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The option tags of a --help text, one a line: "-o, --output=OUTPUT", "--zip".
help_tags() {
    sed -n 's/^ \{2,6\}\(-[^ ]*\( [^ ][^ ]*\)*\)\( \{2,\}.*\)\{0,1\}$/\1/p' | grep -v '^-- '
}

# The manual page as text, one paragraph a line (no hyphenation, long lines).
rendered() {
    LC_ALL=C groff -man -Tascii -P-cbou -rHY=0 -rLL=2000n "$man_page" 2>&1
}

# The lines of one section (heading $1) of the rendered page.
section() {
    rendered | awk -v heading="$1" '/^[A-Z]/ { inside = ($0 == heading); next } inside'
}

check_man_page() {
    local out
    out=$(LC_ALL=C groff -ww -man -z "$man_page" 2>&1)
    [[ -z $out ]] || fail "groff warns about the manual page: $out"
    if command -v mandoc >/dev/null; then
        out=$(mandoc -T lint -W warning "$man_page" 2>&1) || fail "mandoc -T lint: $out"
    fi
    local err
    err=$(mktemp)
    out=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$man_page" 2>"$err")
    [[ $out == *"EXIT STATUS"* && ! -s $err ]] || fail "man -l does not render the page: $(cat "$err")"
    rm -f "$err"

    # The page names the tool's own version.
    local version
    version=$("$tool" --version | awk '{ print $2 }')
    grep -q "^\.TH MORVANTA-CLI 1 [^ ]* \"Morvanta $version\"" "$man_page" ||
        fail "the page's .TH line does not name Morvanta $version"

    # The commands, as the tool's --help lists them.
    local tag commands_section
    commands_section=$(section COMMANDS | sed 's/^ *//')
    while IFS= read -r tag; do
        grep -qxF -- "$tag" <<<"$commands_section" || fail "COMMANDS lacks '$tag'"
    done < <("$tool" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][^ ]*\( [^ ][^ ]*\)*\).*/\1/p')

    # Each command's section holds exactly the option tags of its --help.
    local command heading help man
    for command in "${commands[@]}"; do
        heading=$(tr "[:lower:]" "[:upper:]" <<<"$command")
        help=$("$tool" "$command" --help | help_tags | sort)
        man=$(section "$heading" | sed -n 's/^ \{7\}\(-[^ ]*\( [^ ][^ ]*\)*\)\( \{2,\}.*\)\{0,1\}$/\1/p' | sort)
        [[ -n $help ]] || fail "no options read from '$command --help'"
        [[ $help == "$man" ]] || fail "the options of $heading differ from '$command --help':
$(diff <(echo "$help") <(echo "$man"))"
    done

    # Every preset of split --help, with its bytes and its words.
    local presets name bytes what
    presets=$(section "SIZE PRESETS" | tr -s ' ')
    while read -r name bytes _ what; do
        grep -qxF " $name $bytes bytes: $what" <<<"$presets" || fail "SIZE PRESETS lacks '$name $bytes bytes: $what'"
    done < <("$tool" split --help | sed -n '/^Volume size presets:/,/^$/p' | grep '^  ')

    # EXIT STATUS is README.md's table, entry for entry, and has the codes of
    # cli/exit_codes.h and of --help's "Exit status:".
    local readme_table man_table codes help_codes table_codes
    readme_table=$(awk '/^\| exit status \| meaning \|$/ { inside = 1; next }
                        inside && !/^\|/ { exit }
                        inside && /^\| [0-9]/ { sub(/^\| /, ""); sub(/ \|$/, ""); sub(/ \| /, " "); print }' \
                       "$source_dir/README.md")
    man_table=$(awk '/^\.SH/ { inside = ($0 == ".SH \"EXIT STATUS\""); next }
                     inside && /^\.TP/ { if (entry != "") print entry; entry = ""; next }
                     inside && /^\.B [0-9]/ { entry = $2; next }
                     inside { entry = entry " " $0 }
                     END { if (entry != "") print entry }' "$man_page")
    [[ -n $readme_table && $readme_table == "$man_table" ]] ||
        fail "EXIT STATUS differs from README.md's table:
$(diff <(echo "$readme_table") <(echo "$man_table"))"
    codes=$(sed -n 's/^ *kExit[A-Za-z]* = \([0-9][0-9]*\),.*/\1/p' "$source_dir/cli/exit_codes.h" | sort -n)
    help_codes=$("$tool" --help | sed -n '/^Exit status:/,$s/^  \([0-9][0-9]*\)  .*/\1/p' | sort -n)
    table_codes=$(cut -d' ' -f1 <<<"$readme_table" | sort -n)
    [[ -n $codes && $codes == "$table_codes" && $codes == "$help_codes" ]] ||
        fail "exit codes: cli/exit_codes.h has ${codes//$'\n'/ }, the tables ${table_codes//$'\n'/ }, --help ${help_codes//$'\n'/ }"
}

# COMPREPLY for a command line, as bash hands it over: words split at blanks
# and at "=" (a word break), the cursor at the end.
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _morvanta_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

check_bash_completion() {
    # shellcheck source=/dev/null
    source "$completion"
    [[ $(complete -p morvanta-cli 2>/dev/null) == *"-F _morvanta_cli"* ]] || fail "morvanta-cli has no completion"

    local dir
    dir=$(mktemp -d) && cd "$dir" || return
    mkdir out photos
    touch report.pdf ./-notes.txt "old notes.txt"

    local presets
    presets=$("$tool" split --help | sed -n '/^Volume size presets:/,/^$/s/^  \([^ ]*\) .*/\1/p' | sort | tr '\n' ' ')
    local cases=(
        "morvanta-cli |--help --version extract help info recover-create repair split verify weld"
        "morvanta-cli re|recover-create repair"
        "morvanta-cli help |extract info recover-create repair split verify weld"
        "morvanta-cli split -s |${presets% }"
        "morvanta-cli split report.pdf --size |${presets% }"
        "morvanta-cli split --size=cd|cd-650 cd-700"
        "morvanta-cli split --size=|${presets% }"
        "morvanta-cli split --first-dress |bare custom exe"
        "morvanta-cli split --next-dress=c|custom"
        "morvanta-cli split rep|report.pdf"
        "morvanta-cli split o|old notes.txt out"
        "morvanta-cli split -o |out photos"
        "morvanta-cli extract x.exe -C |out photos"
        "morvanta-cli weld x.exe --output=r|report.pdf"
        "morvanta-cli split --image |-notes.txt old notes.txt out photos report.pdf"
        "morvanta-cli split -- -|-notes.txt"
        "morvanta-cli split --name |"
        "morvanta-cli split --first-number=|"
        "morvanta-cli recover-create x.exe -r |"
        "morvanta-cli split --re|--recovery --recovery-files"
        "morvanta-cli nonsense -|"
    )
    local case line expected got
    for case in "${cases[@]}"; do
        line=${case%%|*} expected=${case#*|}
        got=$(complete_line "$line")
        [[ $got == "$expected" ]] || fail "completing '$line': '$got', not '$expected'"
    done

    # After "-" each command offers exactly the options of its --help.
    local command
    for command in "${commands[@]}"; do
        expected=$("$tool" "$command" --help | help_tags | sed 's/[= ][A-Z].*//; s/, /\n/' | sort | tr '\n' ' ')
        got=$(complete_line "morvanta-cli $command -")
        [[ "$got " == "$expected" ]] || fail "completing '$command -': '$got', not '${expected% }'"
    done
    cd / && rm -rf "$dir"
}

check_install() {
    local prefix
    prefix=$(mktemp -d)
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
    local installed_tool=$prefix/bin/morvanta-cli
    local installed_page=$prefix/share/man/man1/morvanta-cli.1
    local installed_completion=$prefix/share/bash-completion/completions/morvanta-cli
    [[ -x $installed_tool ]] || fail "no $installed_tool"
    [[ -f $installed_page ]] || fail "no $installed_page"
    [[ -f $installed_completion ]] || fail "no $installed_completion"
    [[ $("$installed_tool" --version 2>&1) == "$("$tool" --version)" ]] || fail "the installed tool does not run"

    # man finds the page by its name under the prefix's manual folder.
    local out err
    err=$(mktemp)
    out=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat MANPATH=$prefix/share/man man morvanta-cli 2>"$err")
    [[ $out == *"morvanta-cli - cut a file"* && ! -s $err ]] ||
        fail "man morvanta-cli under the prefix: $(cat "$err")"
    rm -f "$err"

    # bash-completion loads a command's completion from that file name.
    out=$(bash -c 'source "$1" && complete -p morvanta-cli' _ "$installed_completion" 2>&1)
    [[ $out == *"_morvanta_cli morvanta-cli" ]] || fail "the installed completion does not register: $out"

    check_installed_data "$prefix"
    rm -rf "$prefix"
}

# The installed tool takes its data files from PREFIX/share/morvanta, unless
# its own folder holds some: those come first, as in a build folder.
check_installed_data() {
    local prefix=$1 data=$1/share/morvanta
    local file
    # The pictures and custom stubs are made by every native build; the
    # stubs come from the Windows build and are installed when it has run.
    for file in default_leftside_bitmap.bmp default_leftside_mask.bmp \
                default_first_custom_stub.zip default_next_custom_stub.zip; do
        [[ -f $data/$file ]] || fail "no $data/$file"
    done
    local work
    work=$(mktemp -d)
    head -c 100000 /dev/urandom >"$work/report.pdf"
    local own_stub=$work/own_stub.zip
    { cat "$data/default_first_custom_stub.zip"; echo "beside the tool"; } >"$own_stub"

    # What lies beside the installed tool | the stub the first volume starts with.
    # The tool takes all its files from one folder: the second case puts
    # every file a custom split reads beside it.
    local cases=(
        "|$data/default_first_custom_stub.zip"
        "$own_stub $data/default_next_custom_stub.zip $data/default_leftside_bitmap.bmp $data/default_leftside_mask.bmp|$own_stub"
    )
    local case beside expected f
    for case in "${cases[@]}"; do
        beside=${case%%|*} expected=${case#*|}
        for f in $beside; do
            cp "$f" "$prefix/bin/$(basename "$f" | sed 's/^own_stub/default_first_custom_stub/')"
        done
        rm -rf "$work/out" "$work/back.pdf"
        if ! (cd "$work" && "$prefix/bin/morvanta-cli" split report.pdf -o out -s 60000 -q -f \
                --first-dress custom --next-dress custom); then
            fail "the installed tool cannot split with ${beside:-nothing} beside it"
        else
            cmp -s -n "$(stat -c %s "$expected")" "$expected" "$work/out/report - 01.zip" ||
                fail "with ${beside:-nothing} beside the installed tool, the first volume does not start with $expected"
            (cd "$work" && "$prefix/bin/morvanta-cli" weld "out/report - 01.zip" -o back.pdf) &&
                cmp -s "$work/report.pdf" "$work/back.pdf" || fail "the installed tool's package does not weld back"
        fi
    done
    if [[ -f $data/Headpiece.stu ]]; then
        rm -f "$prefix"/bin/default_* && rm -rf "$work/out"
        (cd "$work" && "$prefix/bin/morvanta-cli" split report.pdf -o out -s 200000 -q) &&
            cmp -s -n "$(stat -c %s "$data/Headpiece.stu")" "$data/Headpiece.stu" "$work/out/report - 01.exe" ||
            fail "the installed tool's exe-dressed package does not start with $data/Headpiece.stu"
    fi
    rm -rf "$work"
}

case $group in
man_page) check_man_page ;;
bash_completion) check_bash_completion ;;
install) check_install ;;
*) fail "unknown group '$group'" ;;
esac
[[ $failures -eq 0 ]] && echo "$group: passed" || echo "$group: $failures failures" >&2
exit $((failures > 0))
