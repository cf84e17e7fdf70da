# Shared checks of the end-to-end runs of trimelan-cli; sourced by the case scripts after they set
# `cli` (the tool) and `command_words` (words put before the arguments of every run, may be empty).
# Everything happens in a temporary directory $T that is removed at the end.

# shellcheck source=../support/shell_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell_preamble.sh" cli
# shellcheck source=../support/locales.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/locales.sh"
# The tool prints in the locale's encoding. Unless a case says otherwise, it runs under a code
# page 1251 locale, whose stdout is what the files are: the expected bytes are code page 1251.
use_cp1251_locale || exit 1

# Runs the tool; stdout to $T/out, stderr to $T/err, the exit status in $status.
run() {
    "$cli" "${command_words[@]}" "$@" >"$T/out" 2>"$T/err"
    status=$?
}

expect_status() {
    [[ "$status" == "$1" ]] || fail "$2: exit status $status, expected $1"
}

# Compares two files byte for byte and shows both when they differ.
expect_same() {
    if ! cmp -s "$1" "$2"; then
        fail "$3: bytes differ"
        echo "--- got" >&2
        od -c "$1" | head -40 >&2
        echo "--- expected" >&2
        od -c "$2" | head -40 >&2
    fi
}

# Compares a file with the bytes that printf makes of the remaining arguments.
expect_bytes() {
    local file="$1" label="$2"
    shift 2
    printf "$@" >"$T/expected"
    expect_same "$file" "$T/expected" "$label"
}

# Lines joined with CR LF, in code page 1251 unless CP names another encoding.
lines() {
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t "${CP:-CP1251}"
}

# Runs a command without the superuser's privileges: under root as user and group nobody, so
# that the file system's permissions stop it as they stop a clerk; otherwise as it is.
unprivileged() {
    if ((EUID == 0)); then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
        "$@"
    fi
}

# Runs the case function with the script's arguments and reports.
run_case() {
    "case_$1" "${@:2}"
    if ((failures > 0)); then
        echo "$failures check(s) failed in $1" >&2
        exit 1
    fi
    echo "ok: $1"
}
