#!/usr/bin/python3
"""The batch against numpy's business-day functions and against the single-pass floor.

For each mode a file of its own (dates 2000..2030, N 1..10,000, spans below 31 years) and yearly
holiday files 1990..2080, under "Без суббот и воскресений" with the holidays skipped:

  date2 (Date2 = Date1 + N):  busday_offset(Date1, N - 1, roll='forward')
  date1 (Date1 = Date2 - N):  busday_offset(Date2, -(N - 1), roll='backward')
  count (N = Date2 - Date1):  busday_count(Date1, Date2 + 1 day)

with weekmask 1111100 and the holidays of the files. Each round runs, side by side:
trimelan-cli on all cores and on one thread (and a baseline build, when given), the single-pass
floor (bench/batch_floor), numpy's functions alone on parsed dates, and numpy with the text
around them (reading the same file, writing the same table). Every table is checked byte for
byte against ours; the figures are medians of the rounds.

  --scaling  per-line time for N = 10 .. 10^7 and spans of 1 .. 7000 years (one thread)
  --rss      peak resident memory of a 10^7-line batch (and of a 10^6-line protocol)

Usage: bench/batch_numpy.py CLI FLOOR [--baseline OLD-CLI] [--lines N] [--rounds R]
                            [--scaling] [--rss]
Run numpy with OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE unset where the machine sets them.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

FIRST_YEAR, LAST_YEAR = 1990, 2080
HOLIDAYS = {1: [1, 2, 3, 4, 5, 6, 7, 8], 2: [23], 3: [8], 5: [1, 9], 6: [12], 11: [4]}
HEADING = ("================================\r\n"
           "Nп/п|  Дата1   |Дней|  Дата2   |\r\n"
           "----+----------+----+-----------\r\n").encode("cp1251")
CLOSING = b"================================\r\n"
BASE = np.datetime64("2000-01-01")


def write_holiday_files(data_dir):
    dates = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        with open(os.path.join(data_dir, f"YE{year}.cnv"), "wb") as f:
            for month, days in HOLIDAYS.items():
                f.write(f"{month:02d}:>{''.join(f' {d}' for d in days)}\r\n".encode())
                dates += [np.datetime64(f"{year}-{month:02d}-{d:02d}") for d in days]
    return np.array(dates, dtype="datetime64[D]")


def date_texts(days):
    """dd.mm.yyyy bytes of datetime64[D] values (years of four digits)."""
    iso = np.datetime_as_string(days, unit="D").astype("S10")
    b = iso.view(np.uint8).reshape(-1, 10)
    out = np.empty_like(b)
    out[:, 0:2], out[:, 2], out[:, 3:5], out[:, 5] = b[:, 8:10], ord("."), b[:, 5:7], ord(".")
    out[:, 6:10] = b[:, 0:4]
    return out.reshape(-1).view("S10")


def parse_dates(texts):
    """datetime64[D] of an array of dd.mm.yyyy bytes."""
    b = np.asarray(texts, dtype="S10").view(np.uint8).reshape(-1, 10).astype(np.int64) - 48
    day = b[:, 0] * 10 + b[:, 1]
    month = b[:, 3] * 10 + b[:, 4]
    year = b[:, 6] * 1000 + b[:, 7] * 100 + b[:, 8] * 10 + b[:, 9]
    months = ((year - 1970) * 12 + month - 1).astype("datetime64[M]")
    return months.astype("datetime64[D]") + (day - 1)


def padded(values):
    return [f"{v:4d}".encode() for v in values]


class Cases:
    """One mode's cases: the file's lines and the values numpy starts from."""

    def __init__(self, mode, n_lines, rng, count=None, span_years=None):
        self.mode = mode
        a = rng.integers(0, 11323, n_lines)
        b = rng.integers(0, 11323, n_lines)
        if span_years is None:
            self.date1, self.date2 = BASE + np.minimum(a, b), BASE + np.maximum(a, b)
        else:
            self.date1 = BASE + a
            self.date2 = self.date1 + int(span_years * 365.2425) - 1
        self.count = rng.integers(1, 10001, n_lines) if count is None else np.full(n_lines, count)
        rows = [str(i + 1).encode() for i in range(n_lines)]
        d1, d2 = date_texts(self.date1), date_texts(self.date2)
        n = [str(v).encode() for v in self.count]
        if mode == "date2":
            lines = [r + b" " + x + b" " + c + b" ?" for r, x, c in zip(rows, d1, n)]
        elif mode == "date1":
            lines = [r + b" ? " + c + b" " + y for r, c, y in zip(rows, n, d2)]
        else:
            lines = [r + b" " + x + b" 0 " + y for r, x, y in zip(rows, d1, d2)]
        self.bytes = b"\r\n".join(lines) + b"\r\n"


def numpy_functions(cases, calendar):
    if cases.mode == "date2":
        return np.busday_offset(cases.date1, cases.count - 1, roll="forward", busdaycal=calendar)
    if cases.mode == "date1":
        return np.busday_offset(cases.date2, -(cases.count - 1), roll="backward",
                                busdaycal=calendar)
    return np.busday_count(cases.date1, cases.date2 + 1, busdaycal=calendar)


def numpy_with_text(mode, in_path, out_path, calendar):
    """Reads the cases from the file, calculates with numpy and writes the same table."""
    with open(in_path, "rb") as f:
        lines = f.read().split(b"\r\n")[:-1]
    fields = [line.split(b" ") for line in lines]
    rows = [b"%4s" % f[0] for f in fields]
    if mode == "date2":
        d1 = [f[1] for f in fields]
        n = np.array([int(f[2]) for f in fields])
        answer = date_texts(np.busday_offset(parse_dates(d1), n - 1, roll="forward",
                                             busdaycal=calendar))
        out = [b"%s %s %s %s" % t for t in zip(rows, d1, padded(n), answer)]
    elif mode == "date1":
        d2 = [f[3] for f in fields]
        n = np.array([int(f[2]) for f in fields])
        answer = date_texts(np.busday_offset(parse_dates(d2), -(n - 1), roll="backward",
                                             busdaycal=calendar))
        out = [b"%s %s %s %s" % t for t in zip(rows, answer, padded(n), d2)]
    else:
        d1 = [f[1] for f in fields]
        d2 = [f[3] for f in fields]
        days = np.busday_count(parse_dates(d1), parse_dates(d2) + 1, busdaycal=calendar)
        out = [b"%s %s %s %s" % t for t in zip(rows, d1, padded(days), d2)]
    with open(out_path, "wb") as f:
        f.write(HEADING + b"\r\n".join(out) + b"\r\n" + CLOSING)


def run_timed(command, output=None):
    """Wall time of a child process, stdout to `output`. Its stderr (the notice of years without
    holidays that every run gives) goes to a file, shown only when the command fails."""
    with tempfile.TemporaryFile() as errors:
        started = time.perf_counter()
        with open(output or os.devnull, "wb") as out:
            child = subprocess.Popen(command, stdout=out, stderr=errors)
            _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - started
        if os.waitstatus_to_exitcode(status) not in (0, 3):
            errors.seek(0)
            sys.stderr.write(errors.read()[-4000:].decode(errors="replace"))
            sys.exit(f"failed: {' '.join(command)}")
    return seconds, usage


def peak_rss(command):
    """Peak resident memory (MB) of a command, measured by /usr/bin/time from a small process:
    a child forked from this large Python process would count the parent's pages too."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=False)
    return int(done.stderr.decode().strip().splitlines()[-1]) / 1024


def batch_command(cli, cases_path, data, table=None, threads=None):
    """The batch writing its table to stdout, or with --output (flushed to disk, renamed)."""
    command = [cli, "batch", cases_path, "--rule", "no-weekends", "--skip-holidays",
               "--data-dir", data] + (["--output", table] if table else [])
    return command + (["--threads", str(threads)] if threads else [])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def compare_modes(args, root, data, calendar):
    rng = np.random.default_rng(20240520)
    print(f"Per mode, {args.lines:,} lines, medians of {args.rounds} rounds side by side (s):")
    print("(ours and the baseline to stdout, like the floor and numpy; 'ours --output' also")
    print(" flushes its file to disk and renames it, as every save of the program does)")
    header = ("mode", "ours all", "ours 1", "ours --output", "baseline", "floor", "np funcs",
              "np+text", "all/funcs", "all/text", "1/floor")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for mode in ("date2", "date1", "count"):
        cases = Cases(mode, args.lines, rng)
        path = os.path.join(root, f"{mode}.txt")
        with open(path, "wb") as f:
            f.write(cases.bytes)
        tables = {k: os.path.join(root, f"{mode}-{k}.txt")
                  for k in ("all", "one", "file", "base", "floor", "numpy")}
        times = {k: [] for k in ("all", "one", "file", "base", "floor", "funcs", "text")}
        for _ in range(args.rounds):
            times["all"].append(
                run_timed(batch_command(args.cli, path, data), tables["all"])[0])
            times["one"].append(
                run_timed(batch_command(args.cli, path, data, threads=1), tables["one"])[0])
            times["file"].append(
                run_timed(batch_command(args.cli, path, data, tables["file"]))[0])
            if args.baseline:
                times["base"].append(
                    run_timed(batch_command(args.baseline, path, data), tables["base"])[0])
            times["floor"].append(run_timed([args.floor, path, data, tables["floor"]])[0])
            started = time.perf_counter()
            numpy_functions(cases, calendar)
            times["funcs"].append(time.perf_counter() - started)
            started = time.perf_counter()
            numpy_with_text(mode, path, tables["numpy"], calendar)
            times["text"].append(time.perf_counter() - started)
        ours = read(tables["all"])
        for k in ("one", "file", "floor", "numpy") + (("base",) if args.baseline else ()):
            if read(tables[k]) != ours:
                sys.exit(f"{mode}: the table of {k} differs from ours")
        m = {k: statistics.median(v) if v else float("nan") for k, v in times.items()}
        print(f"| {mode} | {m['all']:.3f} | {m['one']:.3f} | {m['file']:.3f} | {m['base']:.3f} | "
              f"{m['floor']:.3f} | "
              f"{m['funcs']:.3f} | {m['text']:.3f} | {m['all'] / m['funcs']:.2f} | "
              f"{m['all'] / m['text']:.2f} | {m['one'] / m['floor']:.2f} |")


def scaling(args, root, data):
    lines = 100_000
    rng = np.random.default_rng(7)
    print(f"\nPer-line time, one thread, {lines:,} lines, medians of {args.rounds} (µs):")
    print("| case | ours | baseline |")
    print("|---|---|---|")
    cases = [(f"date2, N = {n:,}", Cases("date2", lines, rng, count=n))
             for n in (10, 1_000, 100_000, 10_000_000)]
    cases += [(f"count, span {y:,} years", Cases("count", lines, rng, span_years=y))
              for y in (1, 50, 1000, 7000)]
    for name, c in cases:
        path = os.path.join(root, "scaling.txt")
        with open(path, "wb") as f:
            f.write(c.bytes)
        ours, base = [], []
        for _ in range(args.rounds):
            ours.append(run_timed(batch_command(args.cli, path, data, threads=1))[0])
            if args.baseline:
                base.append(run_timed(batch_command(args.baseline, path, data, threads=1))[0])
        per_line = statistics.median(ours) / lines * 1e6
        base_line = statistics.median(base) / lines * 1e6 if base else float("nan")
        print(f"| {name} | {per_line:.2f} | {base_line:.2f} |")


def memory(args, root, data):
    rng = np.random.default_rng(11)
    block = Cases("date2", 1_000_000, rng).bytes
    path = os.path.join(root, "big.txt")
    with open(path, "wb") as f:
        for _ in range(10):
            f.write(block)
    print("\nPeak resident memory (MB):")
    print("| run | ours | baseline |")
    print("|---|---|---|")
    table = os.path.join(root, "big-out.txt")
    ours = peak_rss(batch_command(args.cli, path, data, table))
    base = peak_rss(batch_command(args.baseline, path, data, table)) if args.baseline else 0
    print(f"| batch, 10,000,000 lines ({os.path.getsize(path) >> 20} MB) | {ours:.0f} | {base:.0f} |")
    os.remove(path)
    protocol = os.path.join(root, "protocol.txt")
    with open(protocol, "wb") as f:
        f.write(b"".join(b"   %d  01.01.2000  31.12.2000   +1.0:>\r\n" % i
                         for i in range(1, 1_000_001)))
    ours = peak_rss([args.cli, "service", protocol])
    base = peak_rss([args.baseline, "service", protocol]) if args.baseline else 0
    print(f"| service, 1,000,000 lines ({os.path.getsize(protocol) >> 20} MB) | {ours:.0f} | "
          f"{base:.0f} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("floor")
    parser.add_argument("--baseline")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--scaling", action="store_true")
    parser.add_argument("--rss", action="store_true")
    args = parser.parse_args()
    print(f"cores: {os.cpu_count()}, numpy {np.__version__}")
    with tempfile.TemporaryDirectory(prefix="trimelan-numpy-") as root:
        data = os.path.join(root, "data")
        os.mkdir(data)
        calendar = np.busdaycalendar(weekmask="1111100", holidays=write_holiday_files(data))
        compare_modes(args, root, data, calendar)
        if args.scaling:
            scaling(args, root, data)
        if args.rss:
            memory(args, root, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
