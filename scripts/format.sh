#!/usr/bin/env bash
# Formats the C++ sources that git tracks with clang-format and the repository's .clang-format.
#   scripts/format.sh           formats them in place
#   scripts/format.sh --check   changes nothing: names every file that differs and fails if any does
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    --check) check=true ;;
    "") ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null; then
    echo "Нет clang-format: его установит scripts/setup-debian.sh test." >&2
    exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if ! $check; then
    clang-format -i -- "${files[@]}"
    exit 0
fi

# One run over all files; it names each place that differs as "file:line:column: error: ...".
status=0
report=$(clang-format --dry-run -Werror -- "${files[@]}" 2>&1) || status=$?
mapfile -t differ < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [[ $status -ne 0 && ${#differ[@]} -eq 0 ]]; then
    # Not a formatting difference: clang-format itself failed.
    printf '%s\n' "$report" >&2
    exit 1
fi
if [[ ${#differ[@]} -ne 0 ]]; then
    echo "Не отформатированы (исправит scripts/format.sh):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "Все ${#files[@]} файлов C++ отформатированы."
