#!/usr/bin/env bash
# The man pages stay true to the programs: every command of trimelan-cli --help has its section
# in trimelan-cli(1), every option that any --help names (the tool's, each command's and the
# window's) appears in the matching page, and so does every key that the README lists.
#
# Usage: man_pages_test.sh PATH-TO-trimelan-cli PATH-TO-trimelan SOURCE-FOLDER
set -uo pipefail
cli="$1"
ui="$2"
source_dir="$3"
# shellcheck source=../support/shell_preamble.sh
source "$(dirname "$0")/../support/shell_preamble.sh" man
export LC_ALL=C.UTF-8

# The page as man shows it, one paragraph a line so that no option is split.
for page in trimelan trimelan-cli; do
    MANWIDTH=1000 man -l "$source_dir/docs/man/$page.1" >"$T/$page.txt" 2>"$T/$page.err" ||
        fail "man $page: $(cat "$T/$page.err")"
    [[ ! -s "$T/$page.err" ]] || fail "man $page warns: $(cat "$T/$page.err")"
done
# Fails unless the page shows `word` as a word of its own.
has_word() {
    grep -qE -- "(^|[^[:alnum:]+-])$(printf '%s' "$2" | sed 's/[+.]/\\&/g')([^[:alnum:]-]|$)" "$T/$1.txt"
}
options_of() {
    grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z0-9-]*' | sed 's/^[^-]*//' | sort -u
}

"$cli" --help >"$T/help" || fail "trimelan-cli --help"
commands=$(sed -n '/^Команды:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$T/help")
[[ -n "$commands" ]] || fail "no commands in trimelan-cli --help"
for command in $commands; do
    grep -qE "^ +$command( |$)" "$T/trimelan-cli.txt" || fail "trimelan-cli(1) has no section for $command"
    "$cli" "$command" --help >>"$T/help" || fail "trimelan-cli $command --help"
done
# leave's working-year forms have a help of their own, with options the other forms lack.
"$cli" leave --balance --help >>"$T/help" || fail "trimelan-cli leave --balance --help"
for option in $(options_of <"$T/help"); do
    has_word trimelan-cli "$option" || fail "trimelan-cli(1) lacks $option"
done

"$ui" --help >"$T/ui-help" || fail "trimelan --help"
for option in $(options_of <"$T/ui-help"); do
    has_word trimelan "$option" || fail "trimelan(1) lacks $option"
done

# The keys the README lists for the window: F-keys and whole chords (Alt+С, Shift+Tab,
# Ctrl+Shift+Z, Shift+F7).
keys=$(grep -oE '((Shift|Alt|Ctrl)\+)+[[:alnum:]]+|F[0-9]+' "$source_dir/README.md" | sort -u)
[[ -n "$keys" ]] || fail "no keys found in the README"
for key in $keys; do
    has_word trimelan "$key" || fail "trimelan(1) lacks the key $key"
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: $(wc -w <<<"$commands") commands, $(options_of <"$T/help" | wc -l) options, $(wc -w <<<"$keys") keys"
