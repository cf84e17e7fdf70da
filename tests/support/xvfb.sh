# The real window on a virtual display of its own, for the shell tests; sourced after
# shell_preamble.sh. Needs Xvfb and $PYTHON3 (python3 with python3-xlib).
#   start_xvfb                   starts Xvfb (it picks a free display number itself, -displayfd,
#                                so test runs side by side never share one), sets DISPLAY, and
#                                stops it when the script exits
#   window_comes_and_goes PROGRAM [ARGUMENT...]
#                                starts the window, waits for it, writes its WM_CLASS class to
#                                $T/window.class, closes it as a close box does and waits for a
#                                clean exit; false after saying what went wrong

support_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

start_xvfb() {
    if ! command -v Xvfb >/dev/null || ! "${PYTHON3:-python3}" -c 'import Xlib' 2>/dev/null; then
        echo "Xvfb or python3-xlib is missing: scripts/setup-debian.sh test" >&2
        return 1
    fi
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$T/display" 2>"$T/xvfb.err" &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$T"' EXIT
    for _ in $(seq 1 100); do
        [[ -s "$T/display" ]] && break
        sleep 0.1
    done
    [[ -s "$T/display" ]] || { cat "$T/xvfb.err" >&2; echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -d '\n' <"$T/display")"
}

window_comes_and_goes() {
    local close_window="$support_dir/../ui/close_window.py" window
    QT_QPA_PLATFORM=xcb "$@" >"$T/window.out" 2>"$T/window.err" &
    window=$!
    if ! "${PYTHON3:-python3}" "$close_window" class "Тримелан" >"$T/window.class"; then
        kill "$window"
        echo "the window never appeared: $(cat "$T/window.err")" >&2
        return 1
    fi
    "${PYTHON3:-python3}" "$close_window" close "Тримелан"
    for _ in $(seq 1 300); do
        kill -0 "$window" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$window" 2>/dev/null; then
        kill "$window"
        echo "the window did not close" >&2
        return 1
    fi
    wait "$window" || { echo "the window exited with $?: $(cat "$T/window.err")" >&2; return 1; }
}
