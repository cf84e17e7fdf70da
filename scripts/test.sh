#!/usr/bin/env bash
# Checks the formatting, then sets up, builds and runs every test: the normal build, the
# sanitizer build and the build without Qt.
# With CI=true warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

# The format check comes first: it fails in seconds where the builds take minutes, and needs
# nothing but clang-format.
command -v clang-format >/dev/null || scripts/setup-debian.sh test
echo "=== format ==="
scripts/format.sh --check

scripts/setup-debian.sh test

prefix=""
[[ "${CI:-}" == "true" ]] && prefix="ci-"

for preset in dev asan no-qt; do
    echo "=== ${prefix}${preset} ==="
    cmake --preset "${prefix}${preset}" >/dev/null
    cmake --build --preset "${prefix}${preset}"
    # Under a loaded machine LeakSanitizer's own check at the exit of a Qt test program now and
    # then crashes ("Tracer caught signal 11") while Qt's pool threads wind down; a test that
    # fails twice still fails the run.
    repeat=()
    [[ "$preset" == "asan" ]] && repeat=(--repeat until-pass:2)
    ctest --preset "${prefix}${preset}" -j "$(nproc)" "${repeat[@]}"
done

# Every reader meets a short run of generated inputs; scripts/fuzz.sh --seconds S runs longer.
echo "=== fuzz ==="
scripts/fuzz.sh --runs 5000
