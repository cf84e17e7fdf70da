#!/usr/bin/env bash
# The desktop program's command line, which it answers before any window: --help in Russian
# throughout, --version, and Russian refusals with exit code 2.
#
# Usage: command_line_test.sh PATH-TO-trimelan VERSION
set -uo pipefail
ui="$1"
version="$2"
# shellcheck source=../support/shell_preamble.sh
source "$(dirname "$0")/../support/shell_preamble.sh" ui
run() {
    "$ui" "$@" >"$T/out" 2>"$T/err"
    status=$?
}

for words in --help -h; do
    run $words
    [[ $status == 0 ]] || fail "$words: exit $status"
    grep -q '^Использование: trimelan' "$T/out" || fail "$words: no Russian usage line"
    grep -q '^Коды выхода:' "$T/out" || fail "$words: no exit codes"
    # Only option names, placeholders' Latin paths and the program's name may be Latin.
    latin=$(sed 's/--*[a-z-]*//g; s|~/[./a-z]*||g; s/trimelan//g; s/man //g' "$T/out" |
        grep -o '[A-Za-z]\{2,\}' | sort -u | tr '\n' ' ')
    [[ -z "$latin" ]] || fail "$words: English words in the help: $latin"
done

for words in --version -v; do
    run $words
    [[ $status == 0 && "$(cat "$T/out")" == "trimelan $version" ]] ||
        fail "$words: exit $status, «$(cat "$T/out")»"
done

while IFS='|' read -r words message; do
    # shellcheck disable=SC2086
    run $words
    [[ $status == 2 ]] || fail "$words: exit $status"
    [[ "$(head -n 1 "$T/err")" == "trimelan: $message" ]] || fail "$words: «$(cat "$T/err")»"
done <<'CASES'
--frob|неизвестный параметр «--frob»
-x|неизвестный параметр «-x»
--data-dir|параметру «--data-dir» нужно значение
extra|лишний аргумент «extra»
CASES

# --help and --version are answered without Qt, under every locale, and a failed write of them
# is exit code 1.
# shellcheck source=../support/locales.sh
source "$(dirname "$0")/../support/locales.sh"
use_cp1251_locale || exit 1
for locale in C.UTF-8 C "$cp1251_locale"; do
    use_locale "$locale"
    for words in --help -h --version -v; do
        LD_DEBUG=libs LD_DEBUG_OUTPUT="$T/debug" "$ui" $words >"$T/out" 2>"$T/err"
        status=$?
        [[ $status == 0 && -s "$T/out" ]] || fail "$locale: $words: exit $status"
        grep -h 'calling init:' "$T"/debug.* | grep -q 'libQt6' && fail "$locale: $words loads Qt"
        rm -f "$T"/debug.*
        "$ui" $words >/dev/full 2>"$T/err"
        status=$?
        [[ $status == 1 ]] || fail "$locale: $words into a full disk: exit $status"
    done
done

# Without a display every line of the message carries the program's name.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ui" >"$T/out" 2>"$T/err"
status=$?
[[ $status == 1 ]] || fail "no display: exit $status"
[[ -s "$T/err" ]] && ! grep -qv '^trimelan: ' "$T/err" || fail "no display: «$(cat "$T/err")»"

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "ok"
