#!/usr/bin/env bash
# The release archives of scripts/package, used as a user gets them: each is
# unpacked into an empty folder and run from there. One group a run:
#   linux    the Linux archive: the layout, the optimised tool (no
#            sanitizer runtime), --version and --help, and a split and weld
#            round trip in every dress with the data files the tool finds in
#            the archive's share/morvanta
#   windows  the Windows ZIP under Wine (source scripts/wine-env and start a
#            display first): the files, a split and weld round trip by the
#            Windows tool from the unpacked folder, and Morvanta.exe and
#            Quorin.exe start from there and show their first window
# Usage: release_archive_test.sh GROUP ARCHIVE VERSION
set -uo pipefail
group=$1 archive=$(realpath "$2") version=$3
top=$(cd "$(dirname "$0")/../.." && pwd)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

data_files=(Headpiece.stu Tailpiece.stu default_leftside_bitmap.bmp default_leftside_mask.bmp
            default_first_custom_stub.zip default_next_custom_stub.zip)

# An empty folder under build/ (Wine reaches it through drive Z:), removed at exit.
scratch=$(mktemp -d "$top/build/release-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Unpacks the archive into an empty folder; prints the one folder it holds.
unpack() {
    mkdir "$scratch/unpacked"
    (cd "$scratch/unpacked" && cmake -E tar xf "$archive") || { fail "cannot unpack $archive"; return 1; }
    local top_folders
    top_folders=$(ls -A "$scratch/unpacked")
    [[ $(wc -l <<<"$top_folders") -eq 1 && -d $scratch/unpacked/$top_folders ]] ||
        { fail "$archive holds more than one folder: $top_folders"; return 1; }
    echo "$scratch/unpacked/$top_folders"
}

# A source of several volumes: random bytes, so that no chunk compresses or repeats.
make_source() {
    mkdir -p "$scratch/work"
    head -c 300000 /dev/urandom >"$scratch/work/report.pdf"
}

# The dresses a round trip is run in: split options, and the first volume's name.
dress_cases=(
    "|report - 01.exe"
    "--first-dress custom --next-dress custom|report - 01.zip"
    "--first-dress bare --next-dress bare|report - 01.mrv"
)

check_linux() {
    local root
    root=$(unpack) || return
    local tool=$root/bin/morvanta-cli f
    for f in bin/morvanta-cli share/man/man1/morvanta-cli.1 share/bash-completion/completions/morvanta-cli \
             README.md "${data_files[@]/#/share/morvanta/}"; do
        [[ -f $root/$f ]] || fail "the archive lacks $f"
    done
    [[ -x $tool ]] || { fail "no program bin/morvanta-cli"; return; }
    # The shipped tool is the optimised one, not the sanitizer build of the tests.
    ! grep -q -a AddressSanitizer "$tool" || fail "bin/morvanta-cli is the sanitizer build"
    [[ $("$tool" --version) == "morvanta-cli $version" ]] || fail "--version says '$("$tool" --version)'"
    local out
    out=$("$tool" --help) || fail "--help exits with $?"
    [[ $out == *"Commands:"* ]] || fail "--help lists no commands"
    out=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat MANPATH=$root/share/man man morvanta-cli 2>&1)
    [[ $out == *"morvanta-cli - cut a file"* ]] || fail "man does not find the page under the archive's share/man"

    make_source
    local case options first
    for case in "${dress_cases[@]}"; do
        options=${case%%|*} first=${case#*|}
        rm -rf "$scratch/work/out" "$scratch/work/back.pdf"
        # From a folder of its own: nothing is found beside the source.
        # shellcheck disable=SC2086
        (cd "$scratch/work" && "$tool" split report.pdf -o out -s 120000 -q $options) ||
            { fail "split ${options:-(exe)} exits with $?"; continue; }
        [[ -f "$scratch/work/out/report - 03.${first##*.}" ]] || fail "split ${options:-(exe)} made no third volume"
        # An exe-dressed package starts with the archive's own Headpiece.stu.
        if [[ $first == *.exe ]]; then
            cmp -s -n "$(stat -c %s "$root/share/morvanta/Headpiece.stu")" "$root/share/morvanta/Headpiece.stu" \
                "$scratch/work/out/$first" || fail "'$first' does not start with share/morvanta/Headpiece.stu"
        fi
        (cd "$scratch/work" && "$tool" weld "out/$first" -o back.pdf) || { fail "weld of '$first' exits with $?"; continue; }
        cmp -s "$scratch/work/report.pdf" "$scratch/work/back.pdf" || fail "weld of '$first' differs from the source"
    done
}

# Waits up to two minutes (Wine may be emulated) for a window of that title.
wait_title() {
    local _
    for _ in $(seq 1 600); do
        xwininfo -root -tree 2>/dev/null | grep -q "\"$1\"" && return 0
        sleep 0.2
    done
    return 1
}

check_windows() {
    # shellcheck source=/dev/null
    source "$top/scripts/wine-env"
    local root
    root=$(unpack) || return
    local f
    for f in Morvanta.exe Quorin.exe morvanta-cli.exe README.md "${data_files[@]}" Help/package_properties.htm; do
        [[ -f $root/$f ]] || fail "the ZIP lacks $f"
    done
    local tool=$root/morvanta-cli.exe
    # shellcheck disable=SC2154  # wine32_command comes from scripts/wine-env
    [[ $(timeout 600 "${wine32_command[@]}" "$tool" --version </dev/null 2>&1 | tr -d '\r') == "morvanta-cli $version" ]] ||
        fail "the Windows tool does not run from the unpacked folder"

    make_source
    local case options first
    for case in "${dress_cases[@]}"; do
        options=${case%%|*} first=${case#*|}
        rm -rf "$scratch/work/out" "$scratch/work/back.pdf"
        # shellcheck disable=SC2086
        (cd "$scratch/work" && timeout 600 "${wine32_command[@]}" "$tool" split report.pdf -o out -s 120000 -q $options \
             </dev/null) || { fail "Windows split ${options:-(exe)} exits with $?"; continue; }
        (cd "$scratch/work" && timeout 600 "${wine32_command[@]}" "$tool" weld "out\\$first" -o back.pdf </dev/null) ||
            { fail "Windows weld of '$first' exits with $?"; continue; }
        cmp -s "$scratch/work/report.pdf" "$scratch/work/back.pdf" || fail "Windows weld of '$first' differs from the source"
    done

    # The programs start from the unpacked folder: each opens its file
    # chooser, which needs its stubs and texts beside it. They are ended
    # there, before they store any settings.
    local program title pid
    for case in "Morvanta.exe|Choose a File to Split" "Quorin.exe|Choose a First Volume of a Package"; do
        program=${case%%|*} title=${case#*|}
        (cd "$root" && exec "${wine32_command[@]}" "$root/$program" </dev/null >/dev/null 2>&1) &
        pid=$!
        wait_title "$title" || fail "$program from the unpacked folder shows no \"$title\" window"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

case $group in
linux) check_linux ;;
windows) check_windows ;;
*) fail "unknown group '$group'" ;;
esac
[[ $failures -eq 0 ]] && echo "$group archive: passed" || echo "$group archive: $failures failures" >&2
exit $((failures > 0))
