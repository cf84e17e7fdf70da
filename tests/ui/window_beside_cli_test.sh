#!/usr/bin/env bash
# The real window and the real command-line tool on one data folder: while the window is open
# (its Holidays page holding today's month, its icon loaded), the tool marks days of that month
# and of another one and another program adds a line to the settings file; after the window has
# closed, every one of those changes is still in the files.
#
# Usage: window_beside_cli_test.sh PATH-TO-trimelan PATH-TO-trimelan-cli   ($PYTHON3: python3 with
# python3-xlib)
set -uo pipefail
ui="$1"
cli="$2"
here="$(cd "$(dirname "$0")" && pwd)"
python="${PYTHON3:-python3}"
# shellcheck source=../support/shell_preamble.sh
source "$here/../support/shell_preamble.sh" window
# shellcheck source=../support/xvfb.sh
source "$here/../support/xvfb.sh"

d="$T/data"
mkdir "$d"
year=$(date +%Y)
month=$((10#$(date +%m)))
other=$((month == 12 ? 11 : month + 1))
shown=$(printf '%02d' "$month")
printf '; shared\r\n' >"$d/YE$year.cnv"

inside() {
    # A real window on the virtual display, whatever platform the other UI tests use; in the
    # sanitizer build the system libraries' own leaks are not the program's.
    QT_QPA_PLATFORM=xcb LSAN_OPTIONS="suppressions=$here/lsan_system_libraries.supp" \
        "$ui" --data-dir "$d" >"$T/ui.out" 2>"$T/ui.err" &
    local window=$!
    "$python" "$here/close_window.py" wait "Тримелан" || { kill "$window"; return 1; }
    # The SVG icon comes from a plugin, which the window may load only once it is past its
    # first frame.
    "$python" "$here/close_window.py" icon "Тримелан" || fail "the window never got its icon"
    for day in 03 04; do
        "$cli" holiday mark "$day.$shown.$year" --data-dir "$d" || fail "mark $day.$shown"
    done
    "$cli" holiday mark "05.$(printf '%02d' "$other").$year" --data-dir "$d" || fail "mark other"
    printf '[Other]\r\nKept=1\r\n' >"$d/Trimelan.ini"
    "$python" "$here/close_window.py" close "Тримелан" || fail "no close request"
    for _ in $(seq 1 300); do
        kill -0 "$window" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$window" 2>/dev/null; then
        kill "$window"
        fail "the window did not close"
    fi
    wait "$window" || fail "the window exited with status $?"
}
start_xvfb || exit 1
inside || fail "the window never appeared"

months=("$shown:> 3 4" "$(printf '%02d' "$other"):> 5")
for line in "${months[@]}"; do
    grep -qx "$line"$'\r' "$d/YE$year.cnv" || fail "the year file lacks «$line»: $(od -c "$d/YE$year.cnv" | head -5)"
done
head -c 10 "$d/YE$year.cnv" | grep -q '^; shared' || fail "the remark line moved"
grep -q '^Kept=1' "$d/Trimelan.ini" || fail "the settings line of another program is gone"
grep -q '^\[ANY\]' "$d/Trimelan.ini" || fail "the window did not save its settings on closing"
if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    cat "$T/ui.err" >&2
    exit 1
fi
echo "ok: window beside the tool"
