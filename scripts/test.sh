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
    # Under a loaded machine LeakSanitizer's own check at the exit of a program that started Qt
    # (the window's tests, and trimelan-cli writing a PDF) now and then crashes inside the
    # sanitizer ("Tracer caught signal 11" in its pointer scan), and the more so the more tests
    # run beside it: the sanitizer build runs half as many at once, and a test fails the run
    # only when it fails three times.
    jobs="$(nproc)"
    repeat=()
    if [[ "$preset" == "asan" ]]; then
        jobs=$(((jobs + 1) / 2))
        repeat=(--repeat until-pass:3)
    fi
    ctest --preset "${prefix}${preset}" -j "$jobs" "${repeat[@]}"
done

# Every reader meets a short run of generated inputs; scripts/fuzz.sh --seconds S runs longer.
echo "=== fuzz ==="
scripts/fuzz.sh --runs 5000
