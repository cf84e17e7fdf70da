#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them.
#   scripts/fuzz.sh --runs N      each target for N inputs (CI uses a small N)
#   scripts/fuzz.sh --seconds S   each target for S seconds
# New inputs that raise coverage go to build/fuzz/corpus/<target>; the kept seeds in
# fuzz/corpus/<target> are read, never written. A crash stops the script with its input saved.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-runs=2000)
case "${1:-}" in
    --runs) limit=(-runs="$2") ;;
    --seconds) limit=(-max_total_time="$2") ;;
    "") ;;
    *) echo "usage: scripts/fuzz.sh [--runs N | --seconds S]" >&2; exit 2 ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for exe in build/fuzz/fuzz/fuzz_*; do
    name=${exe##*/fuzz_}
    work=build/fuzz/corpus/$name
    mkdir -p "$work" build/fuzz/crashes
    echo "=== fuzz $name ==="
    log=build/fuzz/$name.log
    status=0
    "$exe" "${limit[@]}" -max_len=65536 -artifact_prefix=build/fuzz/crashes/"$name"- \
        -print_final_stats=1 "$work" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec)" "$log" || true
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$log" >&2
        echo "fuzz $name failed; the input is in build/fuzz/crashes/" >&2
        exit "$status"
    fi
done
