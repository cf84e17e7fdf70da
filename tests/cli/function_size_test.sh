#!/usr/bin/env bash
# No function of trimelan-cli is longer than 60 lines: clang-tidy's readability-function-size
# over every unit in cli/, with the compile commands of the build.
#
# Usage: function_size_test.sh CLANG-TIDY BUILD-DIR CLI-SOURCE-DIR
set -uo pipefail

tidy="$1"
build="$2"
sources="$3"
[[ -f "$build/compile_commands.json" ]] || {
    echo "no compile_commands.json in $build" >&2
    exit 1
}
report=$(printf '%s\n' "$sources"/*.cpp |
    xargs -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet --checks='-*,readability-function-size' \
        --config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 60}]}' \
        2>/dev/null | grep -A2 'readability-function-size')
if [[ -n "$report" ]]; then
    printf 'Functions in cli/ longer than 60 lines:\n%s\n' "$report" >&2
    exit 1
fi
