#!/usr/bin/env bash
# Sets up, builds and starts the desktop program. Arguments go to the program (e.g. --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh build
cmake --preset release >/dev/null
cmake --build --preset release

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Тримелан is built, but no display is available to show its window (DISPLAY is not set)." >&2
    echo "Start it from a desktop session: build/release/ui/trimelan" >&2
    echo "The command-line tool works anywhere: build/release/cli/trimelan-cli --help" >&2
    exit 1
fi
exec build/release/ui/trimelan "$@"
