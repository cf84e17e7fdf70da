#!/usr/bin/env bash
# Takes pictures of the desktop program under a virtual X display (Xvfb): the pages of the main
# window, the About box, the help, the results dialog and the dialogs, as PNG files in
# docs/screenshots/ (or the directory given) at the window's default size on a 1024×768 screen,
# in 800x600/ on an 800×600 screen and in scale-2/ at QT_SCALE_FACTOR=2. The program saves them
# itself (its hidden --screenshot-dir option), from a data directory of its own with this year's
# holidays marked.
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

# screen size, picture folder and scale factor of each set
shoot() {
    mkdir -p "$2"
    QT_SCALE_FACTOR="$3" xvfb-run --auto-servernum --server-args="-screen 0 ${1}x24" \
        build/release/ui/trimelan --data-dir "$data" --screenshot-dir "$2"
    rm -f "$data/Trimelan.ini"
}
shoot 1024x768 "$out" 1
shoot 800x600 "$out/800x600" 1
shoot 2048x1536 "$out/scale-2" 2
ls "$out"/*.png "$out"/800x600/*.png "$out"/scale-2/*.png
