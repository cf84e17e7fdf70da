#!/usr/bin/env bash
# Sets up, builds and starts the desktop program. Arguments go to the program (e.g. --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh build
cmake --preset release >/dev/null
cmake --build --preset release

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Тримелан собран, но показать окно негде: нет дисплея (DISPLAY не задан)." >&2
    echo "Запустите его из графического сеанса: build/release/ui/trimelan" >&2
    echo "Программа для командной строки работает везде: build/release/cli/trimelan-cli --help" >&2
    exit 1
fi
exec build/release/ui/trimelan "$@"
