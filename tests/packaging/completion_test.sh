#!/usr/bin/env bash
# The bash completion of trimelan-cli offers the commands and the values of --format, --unit,
# --method, --rule and --encoding, as the built tool's --help gives them, under every locale.
# bash-completion's own helpers are stood in for: the test needs only bash.
#
# Usage: completion_test.sh PATH-TO-trimelan-cli SOURCE-FOLDER
set -uo pipefail
cli="$1"
source_dir="$2"
# shellcheck source=../support/shell_preamble.sh
source "$(dirname "$0")/../support/shell_preamble.sh" completion
# shellcheck source=../support/locales.sh
source "$(dirname "$0")/../support/locales.sh"
use_cp1251_locale || exit 1

_init_completion() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${words[cword]}
    prev=${words[cword - 1]}
}
_filedir() { COMPREPLY=(FILES); }
complete() { :; }
# shellcheck source=../../packaging/trimelan-cli.bash
source "$source_dir/packaging/trimelan-cli.bash"

# The words offered after the given ones, for an empty word being typed.
offered() {
    COMP_WORDS=("$cli" "$@" "")
    COMP_CWORD=$(($# + 1))
    COMPREPLY=()
    _trimelan_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

# The words offered for the last given word, being typed.
completed() {
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _trimelan_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

for locale in C.UTF-8 C "$cp1251_locale"; do
    use_locale "$locale"
    while IFS='|' read -r words wanted; do
        # shellcheck disable=SC2086
        got=$(offered $words)
        [[ "$got" == "$wanted " ]] || fail "$locale: after «$words»: «$got», not «$wanted »"
    done <<'CASES'
batch cases.xlsx --format|csv ods xlsx
term --unit|days months weeks years
service --method|30-days calendar insurance
calc --rule|all no-saturdays no-sundays no-weekends
month --encoding|cp1251 utf-8
holiday --encoding|cp1251 utf-8
batch --output|FILES
leave --reason|general reduction
CASES
    # leave's options include those of its working-year forms, which its own help leaves out.
    for option in --balance --compensation --unpaid --excluded --used --reason --child-care; do
        [[ " $(completed leave --hired 01.01.2025 --) " == *" $option "* ]] ||
            fail "$locale: leave's option $option is not offered"
    done
    for command in calc batch month year holiday service term leave avgdays probation norm; do
        [[ " $(offered) " == *" $command "* ]] || fail "$locale: the command $command is not offered"
    done
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: completion"
