#!/usr/bin/env bash
# Takes pictures of the desktop program under a virtual X display (Xvfb): the five pages of the
# main window, the About box and the results dialog, as PNG files in docs/screenshots/ (or the
# directory given). The program saves them itself (its hidden --screenshot-dir option), from a
# data directory of its own with this year's holidays marked.
#   scripts/screenshots.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing: apt-get install xvfb xauth" >&2
    exit 1
fi

cmake --preset release >/dev/null
cmake --build --preset release --target trimelan

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
year="$(date +%Y)"
# The official calendar of this year when it is shipped, with its kinds of day; else a few
# holidays.
if [[ -f "data/calendars/ru/YE$year.cnv" ]]; then
    cp "data/calendars/ru/YE$year.cnv" "$data/YE$year.cnv"
else
    printf '01:> 1 2 3 4 5 6 7 8\r\n02:> 23\r\n03:> 8\r\n05:> 1 9\r\n06:> 12\r\n11:> 4\r\n12:> 31\r\n' \
        >"$data/YE$year.cnv"
fi

xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    build/release/ui/trimelan --data-dir "$data" --screenshot-dir "$out"
ls "$out"/*.png
