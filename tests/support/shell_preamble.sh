# The start that every shell test shares, sourced with one word for the temporary folder's name
# (`source .../shell_preamble.sh cli`): the folder $T, removed when the script exits, and the
# count of failed checks, which `fail` raises after saying what failed.

T="$(mktemp -d "${TMPDIR:-/tmp}/trimelan-$1-XXXXXX")"
trap 'rm -rf "$T"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
