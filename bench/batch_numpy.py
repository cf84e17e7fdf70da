#!/usr/bin/python3
"""The batch against numpy's business-day functions on the same cases.

Generates a batch file of data lines (a third of each mode, dates 2000..2030, N 1..10,000) and
yearly holiday files, runs `trimelan-cli batch` over them under "Без суббот и воскресений" with
the holidays skipped, checks every answer against numpy, and prints both times and their ratio:

  FindDate2 (N >= 1):  busday_offset(Date1, N - 1, roll='forward')
  FindDate1 (N >= 1):  busday_offset(Date2, -(N - 1), roll='backward')
  FindCount:           busday_count(Date1, Date2 + 1 day)

with weekmask 1111100 and the holidays of the files.

Usage: bench/batch_numpy.py PATH-TO-trimelan-cli [--lines N]   (Debian's python3 with python3-numpy)
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

FIRST_YEAR, LAST_YEAR = 1990, 2080
HOLIDAYS = {1: [1, 2, 3, 4, 5, 6, 7, 8], 2: [23], 3: [8], 5: [1, 9], 6: [12], 11: [4]}


def write_holiday_files(data_dir):
    dates = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        with open(os.path.join(data_dir, f"YE{year}.cnv"), "wb") as f:
            for month, days in HOLIDAYS.items():
                f.write(f"{month:02d}:>{''.join(f' {d}' for d in days)}\r\n".encode())
                dates += [np.datetime64(f"{year}-{month:02d}-{d:02d}") for d in days]
    return np.array(dates, dtype="datetime64[D]")


def day_texts(days):
    """dd.mm.yyyy texts of datetime64[D] values."""
    iso = np.datetime_as_string(days, unit="D")
    return [f"{s[8:10]}.{s[5:7]}.{s[0:4]}" for s in iso]


def parse_days(texts):
    return np.array([f"{t[6:10]}-{t[3:5]}-{t[0:2]}" for t in texts], dtype="datetime64[D]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--lines", type=int, default=1_000_000)
    args = parser.parse_args()

    rng = np.random.default_rng(20240520)
    n_lines = args.lines
    base = np.datetime64("2000-01-01")
    a = rng.integers(0, 11323, n_lines)
    b = rng.integers(0, 11323, n_lines)
    date1 = base + np.minimum(a, b)
    date2 = base + np.maximum(a, b)
    count = rng.integers(1, 10001, n_lines)
    mode = np.arange(1, n_lines + 1) % 3  # 0 FindDate2, 1 FindDate1, 2 FindCount

    with tempfile.TemporaryDirectory(prefix="trimelan-numpy-") as root:
        data = os.path.join(root, "data")
        os.mkdir(data)
        holidays = write_holiday_files(data)
        d1_text, d2_text = day_texts(date1), day_texts(date2)
        with open(os.path.join(root, "cases.txt"), "wb") as f:
            for i in range(n_lines):
                row = i + 1
                if mode[i] == 0:
                    line = f"{row} {d1_text[i]} {count[i]} ?"
                elif mode[i] == 1:
                    line = f"{row} ? {count[i]} {d2_text[i]}"
                else:
                    line = f"{row} {d1_text[i]} 0 {d2_text[i]}"
                f.write(line.encode() + b"\r\n")

        started = time.perf_counter()
        subprocess.run([args.cli, "batch", os.path.join(root, "cases.txt"), "--rule",
                        "no-weekends", "--skip-holidays", "--data-dir", data, "--output",
                        os.path.join(root, "table.txt")], check=True)
        cli_seconds = time.perf_counter() - started

        with open(os.path.join(root, "table.txt"), "rb") as f:
            table = f.read().decode("cp1251").split("\r\n")[3:3 + n_lines]

    # numpy on the same cases: first the vectorised functions alone, then with the text around
    # them (reading the dates and writing the table lines), as the tool does.
    calendar = np.busdaycalendar(weekmask="1111100", holidays=holidays)
    forward, backward, counted = mode == 0, mode == 1, mode == 2

    def compute(d1, d2):
        answer = np.empty(n_lines, dtype="datetime64[D]")
        days = np.zeros(n_lines, dtype=np.int64)
        answer[forward] = np.busday_offset(d1[forward], count[forward] - 1, roll="forward",
                                           busdaycal=calendar)
        answer[backward] = np.busday_offset(d2[backward], -(count[backward] - 1),
                                            roll="backward", busdaycal=calendar)
        days[counted] = np.busday_count(d1[counted], d2[counted] + 1, busdaycal=calendar)
        return answer, days

    started = time.perf_counter()
    answer, days = compute(date1, date2)
    numpy_seconds = time.perf_counter() - started

    started = time.perf_counter()
    t_answer, t_days = compute(parse_days(d1_text), parse_days(d2_text))
    out_text = day_texts(t_answer)
    lines = [f"{i + 1:4d} {out_text[i] if m == 1 else d1_text[i]} "
             f"{t_days[i] if m == 2 else count[i]:4d} {out_text[i] if m == 0 else d2_text[i]}"
             for i, m in enumerate(mode)]
    numpy_text_seconds = time.perf_counter() - started

    mismatches = sum(1 for ours, theirs in zip(table, lines) if ours != theirs)
    print(f"cases: {n_lines}")
    print(f"trimelan-cli batch (text in, text out): {cli_seconds:.3f} s, "
          f"{n_lines / cli_seconds:,.0f} lines/s")
    print(f"numpy busday functions alone:           {numpy_seconds:.3f} s")
    print(f"numpy with reading and writing text:    {numpy_text_seconds:.3f} s")
    print(f"ratio trimelan-cli / numpy functions:   {cli_seconds / numpy_seconds:.2f}")
    print(f"ratio trimelan-cli / numpy with text:   {cli_seconds / numpy_text_seconds:.2f}")
    print(f"answers differing from numpy: {mismatches}")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
