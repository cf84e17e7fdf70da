#!/usr/bin/env python3
"""The window's start-up against a bare Qt Widgets window (bench/bare_window.cpp).

Starts the programs in turn, alternating, on one private Xvfb display, each with an empty data
folder and TRIMELAN_FIRST_FRAME_REPORT set, and prints the medians of
  - the time from the start of the process to its first frame on the screen,
  - the processor time the window's thread had used by that frame (its work on the way there,
    which other work on a shared machine stretches far less than the time),
  - the resident memory (VmRSS) and its peak (VmHWM) at that frame,
  - the same once the start-up has settled (half a second later),
and each program's ratio to the first one (the bare window), with the load average before and
after the runs.

The yardstick the window is held to is the bare window with one label, "bare_window --text":
starting the fonts is most of what a window with any text costs.

The bare window is given the size of the last program's window (taken from one run before the
warm-up), so that the yardstick paints and keeps a back buffer of the same area; --design-size
leaves it at the main window's designed client size (575x337) instead.

Usage: bench/window_start.py [--runs N] [--design-size] BARE-WINDOW TRIMELAN [MORE-PROGRAMS...]
A program may carry its arguments in one quoted word: "build/bench/bare_window --text".
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_display(folder):
    """A private Xvfb; returns the process and its DISPLAY."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        sys.exit("Xvfb не запустился")
    return xvfb, ":" + display


def run_once(program, display, folder):
    report = os.path.join(folder, "report")
    data = os.path.join(folder, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.mkdir(data)
    if os.path.exists(report):
        os.remove(report)
    env = dict(os.environ, DISPLAY=display, TRIMELAN_FIRST_FRAME_REPORT=report,
               XDG_CONFIG_HOME=data, XDG_DATA_HOME=data, HOME=data)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    args = shlex.split(program)
    if os.path.basename(args[0]) == "trimelan":
        args += ["--data-dir", data]
    started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    process = subprocess.run(args, env=env, cwd=data, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, timeout=60)
    lines = open(report).read().split("\n") if os.path.exists(report) else []
    frame = next((l.split() for l in lines if l.startswith("frame ")), None)
    settled = next((l.split() for l in lines if l.startswith("settled ")), None)
    if process.returncode != 0 or frame is None or settled is None:
        sys.exit(f"{program}: нет отчёта о первом кадре (код {process.returncode})")
    return {
        "size": frame[4] if len(frame) > 4 else None,  # older probes did not report it
        "ms": (int(frame[1]) - started) / 1e6,
        "cpu": int(frame[5]) / 1e6 if len(frame) > 5 else float("nan"),
        "rss": int(frame[2]) / 1024, "hwm": int(frame[3]) / 1024,
        "settled_rss": int(settled[1]) / 1024, "settled_hwm": int(settled[2]) / 1024,
    }


def is_bare_window(program):
    return os.path.basename(shlex.split(program)[0]) == "bare_window"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--design-size", action="store_true",
                        help="leave the bare window at 575x337 instead of the last program's size")
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    if len(options.programs) < 2:
        parser.error("нужны голое окно и хотя бы одна программа")
    programs = [shlex.join([os.path.abspath(shlex.split(p)[0])] + shlex.split(p)[1:])
                for p in options.programs]

    load_before = os.getloadavg()
    folder = tempfile.mkdtemp(prefix="trimelan-start-")
    xvfb, display = start_display(folder)
    try:
        if not options.design_size:
            size = run_once(programs[-1], display, folder)["size"]
            if size is None:
                sys.exit(f"{programs[-1]}: размер окна не сообщён; укажите --design-size")
            programs = [p + " --size " + size if is_bare_window(p) else p for p in programs]
            print(f"bare window sized {size}, as {programs[-1]}")
        results = {p: [] for p in programs}
        for round_number in range(options.warmup + options.runs):
            # Alternate the order too, so neither program always follows the other.
            order = programs if round_number % 2 == 0 else programs[::-1]
            for program in order:
                result = run_once(program, display, folder)
                if round_number >= options.warmup:
                    results[program].append(result)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)

    load_after = os.getloadavg()

    keys = ["ms", "cpu", "rss", "hwm", "settled_rss", "settled_hwm"]
    medians = {p: {k: statistics.median(r[k] for r in results[p]) for k in keys}
               for p in programs}
    base = medians[programs[0]]
    print(f"medians of {options.runs} runs, alternating; load average "
          f"{load_before[0]:.2f} before, {load_after[0]:.2f} after")
    print(f"{'first frame':>12} {'CPU':>9} {'RSS':>9} {'peak':>9} {'settled RSS':>12} {'peak':>9}"
          f"  program")
    for p in programs:
        m = medians[p]
        print(f"{m['ms']:9.1f} ms {m['cpu']:6.1f} ms {m['rss']:6.1f} MB {m['hwm']:6.1f} MB "
              f"{m['settled_rss']:9.1f} MB {m['settled_hwm']:6.1f} MB  {p}")
        if p != programs[0]:
            print(f"{m['ms'] / base['ms']:11.2f}x {m['cpu'] / base['cpu']:8.2f}x "
                  f"{m['rss'] / base['rss']:8.2f}x {m['hwm'] / base['hwm']:8.2f}x "
                  f"{m['settled_rss'] / base['settled_rss']:11.2f}x "
                  f"{m['settled_hwm'] / base['settled_hwm']:8.2f}x  against the bare window")


if __name__ == "__main__":
    main()
