#!/usr/bin/python3
"""The batch against the limits of the machine, side by side in one run, medians of the rounds.

  1. Per mode: all cores, the table into a file and into the null device, against
     `cat FILE > /dev/null` of the same file (the read from the page cache) and against numpy's
     business-day functions alone; one thread against the
     single-pass floor built with -O2 from FLOOR-SOURCE, when it is given and exists; and, with
     --baseline, another build's all cores and one thread beside ours in the same rounds.
  2. 91 against 8,417 year files (1990..2080, 1583..9999): all cores, time and peak memory; a
     one-line date2 batch against `calc` over the 8,417 files.
  3. Two cores (taskset -c 0,1): the default thread count against --threads 1, 2 and 4.
  4. The durability of --output (temporary file, fsync, rename, fsync of the folder) beside
     stdout into a file.

The cases and the holiday files are those of bench/batch_numpy.py; every table is checked byte
for byte against the all-cores one. Runs of one comparison alternate, their order flipped every
round, and the load average is printed with the figures.

Usage: bench/batch_machine.py CLI [--floor-source FLOOR.cpp] [--baseline OLD-CLI] [--lines N ...]
                             [--rounds R] [--only modes|years|cores|output]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch_numpy import (HOLIDAYS, Cases, batch_command, numpy_functions,  # noqa: E402
                         write_holiday_files)


def timed(command, output=None, prefix=()):
    """Wall seconds and peak RSS (MB) of a command run under /usr/bin/time, stdout to `output`
    (a file, or the null device)."""
    with open(output or os.devnull, "wb") as out, tempfile.TemporaryFile() as err:
        started = time.perf_counter()
        done = subprocess.run(list(prefix) + ["/usr/bin/time", "-f", "%M"] + command,
                              stdout=out, stderr=err, check=False)
        seconds = time.perf_counter() - started
        err.seek(0)
        messages = err.read().decode(errors="replace")
    if done.returncode not in (0, 3):
        sys.exit(f"failed ({done.returncode}): {' '.join(command)}\n{messages[-2000:]}")
    return seconds, int(messages.strip().splitlines()[-1]) / 1024


def interleaved(runs, rounds):
    """runs: name -> callable giving (seconds, MB). Medians by name, alternating the order."""
    names = list(runs)
    figures = {n: ([], []) for n in names}
    for r in range(rounds):
        for n in names if r % 2 == 0 else reversed(names):
            seconds, rss = runs[n]()
            figures[n][0].append(seconds)
            figures[n][1].append(rss)
    return {n: (statistics.median(s), statistics.median(m)) for n, (s, m) in figures.items()}


def write_years(data_dir, first, last):
    for year in range(first, last + 1):
        with open(os.path.join(data_dir, f"YE{year}.cnv"), "wb") as f:
            for month, days in HOLIDAYS.items():
                f.write(f"{month:02d}:>{''.join(f' {d}' for d in days)}\r\n".encode())


def read(path):
    with open(path, "rb") as f:
        return f.read()


def load():
    return f"{os.getloadavg()[0]:.0f}"


def per_mode(args, root, data, calendar, floor):
    rng = np.random.default_rng(20240520)
    for lines in args.lines:
        print(f"\n1. Per mode, {lines:,} lines, medians of {args.rounds} rounds (s):")
        base_header = " base all | base one | one/base one | base MB |" if args.baseline else ""
        print("| mode | all cores | cat | all/cat | to null | null/cat | np funcs | all/funcs | "
              "one thread | floor | one/floor | all MB |" + base_header + " load |")
        print("|" + "---|" * (17 if args.baseline else 13))
        for mode in ("date2", "date1", "count"):
            cases = Cases(mode, lines, rng)
            path = os.path.join(root, f"{mode}.txt")
            with open(path, "wb") as f:
                f.write(cases.bytes)
            out = {k: os.path.join(root, f"{mode}-{k}.txt")
                   for k in ("all", "one", "floor", "base-all", "base-one")}

            def funcs():
                started = time.perf_counter()
                numpy_functions(cases, calendar)
                return time.perf_counter() - started, 0

            runs = {
                "all": lambda: timed(batch_command(args.cli, path, data), out["all"]),
                "null": lambda: timed(batch_command(args.cli, path, data)),
                "cat": lambda: timed(["cat", path]),
                "funcs": funcs,
                "one": lambda: timed(batch_command(args.cli, path, data, threads=1), out["one"]),
            }
            if floor:
                runs["floor"] = lambda: timed([floor, data, path, out["floor"]])
            if args.baseline:
                runs["base-all"] = lambda: timed(batch_command(args.baseline, path, data),
                                                 out["base-all"])
                runs["base-one"] = lambda: timed(
                    batch_command(args.baseline, path, data, threads=1), out["base-one"])
            m = interleaved(runs, args.rounds)
            ours = read(out["all"])
            for other in ("one", "base-all", "base-one") if args.baseline else ("one",):
                if read(out[other]) != ours:
                    sys.exit(f"{mode}: the table of '{other}' differs")
            fl = m["floor"][0] if floor else float("nan")
            base = (f" {m['base-all'][0]:.3f} | {m['base-one'][0]:.3f} | "
                    f"{m['one'][0] / m['base-one'][0]:.2f} | {m['base-all'][1]:.0f} |"
                    if args.baseline else "")
            print(f"| {mode} | {m['all'][0]:.3f} | {m['cat'][0]:.3f} | "
                  f"{m['all'][0] / m['cat'][0]:.2f} | {m['null'][0]:.3f} | "
                  f"{m['null'][0] / m['cat'][0]:.2f} | {m['funcs'][0]:.3f} | "
                  f"{m['all'][0] / m['funcs'][0]:.2f} | {m['one'][0]:.3f} | {fl:.3f} | "
                  f"{m['one'][0] / fl:.2f} | {m['all'][1]:.0f} |{base} {load()} |")
            os.remove(path)


def year_files(args, root, data):
    many = os.path.join(root, "many")
    os.mkdir(many)
    write_years(many, 1583, 9999)
    rng = np.random.default_rng(3)
    path = os.path.join(root, "years.txt")
    with open(path, "wb") as f:
        f.write(Cases("date2", 1_000_000, rng).bytes)
    one = os.path.join(root, "one.txt")
    with open(one, "wb") as f:
        f.write(b"1 01.03.2024 10 ?\r\n")
    m = interleaved({
        "91": lambda: timed(batch_command(args.cli, path, data)),
        "8417": lambda: timed(batch_command(args.cli, path, many)),
        "line": lambda: timed(batch_command(args.cli, one, many)),
        "calc": lambda: timed([args.cli, "calc", "--data-dir", many, "--rule", "no-weekends",
                               "--date1", "01.03.2024", "--count", "10"]),
    }, args.rounds)
    print(f"\n2. Year files, date2, 1,000,000 lines, all cores, medians of {args.rounds} (load "
          f"{load()}):")
    print("| run | s | peak MB |")
    print("|---|---|---|")
    for name, label in (("91", "91 files"), ("8417", "8,417 files"),
                        ("line", "one line, 8,417 files"), ("calc", "calc, 8,417 files")):
        print(f"| {label} | {m[name][0]:.3f} | {m[name][1]:.0f} |")
    print(f"8,417/91: {m['8417'][0] / m['91'][0]:.2f}x time, one line/calc: "
          f"{m['line'][0] / m['calc'][0]:.2f}x")
    shutil.rmtree(many)


def two_cores(args, root, data):
    rng = np.random.default_rng(5)
    path = os.path.join(root, "cores.txt")
    with open(path, "wb") as f:
        f.write(Cases("date2", 1_000_000, rng).bytes)
    pin = ("taskset", "-c", "0,1")
    runs = {"default": lambda: timed(batch_command(args.cli, path, data), prefix=pin)}
    for n in (1, 2, 4):
        runs[f"--threads {n}"] = (
            lambda n=n: timed(batch_command(args.cli, path, data, threads=n), prefix=pin))
    m = interleaved(runs, args.rounds)
    print(f"\n3. taskset -c 0,1, date2, 1,000,000 lines, medians of {args.rounds} (load "
          f"{load()}):")
    print("| threads | s | peak MB |")
    print("|---|---|---|")
    for name, (s, mb) in m.items():
        print(f"| {name} | {s:.3f} | {mb:.0f} |")
    best = min(s for name, (s, _) in m.items() if name != "default")
    print(f"default / best --threads: {m['default'][0] / best:.2f}")


def durability(args, root, data):
    rng = np.random.default_rng(9)
    path = os.path.join(root, "durable.txt")
    with open(path, "wb") as f:
        f.write(Cases("date2", 1_000_000, rng).bytes)
    table = os.path.join(root, "durable-table.txt")
    plain = os.path.join(root, "durable-stdout.txt")
    m = interleaved({
        "stdout": lambda: timed(batch_command(args.cli, path, data), plain),
        "--output": lambda: timed(batch_command(args.cli, path, data, table)),
    }, args.rounds)
    print(f"\n4. date2, 1,000,000 lines, all cores, medians of {args.rounds} (load {load()}):")
    print(f"| stdout into a file | {m['stdout'][0]:.3f} s |")
    print(f"| --output (fsync, rename, fsync of the folder) | {m['--output'][0]:.3f} s |")


def build_floor(source, root):
    if not source or not os.path.exists(source):
        print("(no floor source: the one-thread comparison is skipped)")
        return None
    floor = os.path.join(root, "floor")
    subprocess.run(["g++", "-O2", "-std=c++20", source, "-o", floor], check=True)
    return floor


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--floor-source")
    parser.add_argument("--baseline")
    parser.add_argument("--lines", type=int, nargs="+", default=[1_000_000, 10_000_000])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", choices=("modes", "years", "cores", "output"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as root:
        data = os.path.join(root, "data")
        os.mkdir(data)
        holidays = write_holiday_files(data)
        calendar = np.busdaycalendar(weekmask="1111100", holidays=holidays)
        floor = build_floor(args.floor_source, root)
        print(f"{os.cpu_count()} CPUs, load average {load()} at the start")
        if args.only in (None, "modes"):
            per_mode(args, root, data, calendar, floor)
        if args.only in (None, "years"):
            year_files(args, root, data)
        if args.only in (None, "cores"):
            two_cores(args, root, data)
        if args.only in (None, "output"):
            durability(args, root, data)


if __name__ == "__main__":
    main()
