#!/usr/bin/python3
"""Time and peak resident memory of `trimelan-cli batch` on a large text file, with and without
--pdf.

The file (10,000,000 lines by default, code page 1251) mixes the batch's three calculations
(Дата2 from Дата1 and Дней, Дата1 from Дней and Дата2, Дней between the dates) with remarks and
lines that cannot be calculated. Each round runs every mode with each program given, alternating
the programs and flipping their order every round; the figures are medians of the rounds. The
table goes into a pipe that is read and thrown away (through the spool that holds it back until
the file has been read), or with --output into a file. Before measuring, the outputs of every
program are compared byte for byte with the first one's: stdout, stderr and the --output file as
they are, the PDF with its creation date masked (the programs run at the same time so that the
page header's minute agrees, and again when a minute began between their starts).

Usage: bench/batch_memory.py CLI [CLI ...] [--lines N] [--rounds R] [--modes a,b]
                             [--names A,B] [--no-check]
Prints a Markdown table: per mode and program the median time (s) and peak RSS (MB).
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_measure import check_identical, date_text, measure, print_table, run  # noqa: E402

MODES = {
    "table": [],
    "pdf": ["--pdf"],
    "pdf+output": ["--output", "--pdf"],
}


def batch_bytes(lines, seed=23):
    rng = random.Random(seed)
    first = -7305  # 01.01.1950 in days from 1970
    out = []
    number = 0
    while len(out) < lines:
        kind = rng.random()
        number += 1
        day = first + rng.randrange(26000)
        days = rng.randrange(1, 10000)
        if kind < 0.45:
            out.append(f"{number} {date_text(day)} {days} ?")
        elif kind < 0.7:
            out.append(f"{number} ? {days} {date_text(day)}")
        elif kind < 0.92:
            out.append(f"{number} {date_text(day)} 0 {date_text(day + rng.randrange(4000))}")
        elif kind < 0.97:
            out.append(rng.choice(("; примечание к строкам", "", "; Приказ № %d" % number)))
        else:
            out.append(rng.choice((f"{number} ? 0 ?", f"{number} 30.02.2001 10 ?")))
    return "".join(line + "\r\n" for line in out[:lines]).encode("cp1251")


def command_of(cli, mode, cases, data, outputs):
    """The batch's command line; `outputs` names the --output and --pdf files."""
    command = [cli, "batch", cases, "--rule", "no-weekends", "--no-skip-holidays", "--data-dir",
               data]
    for option in MODES[mode]:
        command += [option, outputs[option]]
    return command


def outputs_of(clis, mode, cases, data, root):
    """What each program gives in a mode: stdout, stderr and the files it writes, the PDF with
    its creation date masked. The programs run at the same time, so that their page headers show
    the same minute unless a minute begins between their starts."""
    runs = []
    for n, cli in enumerate(clis):
        outputs = {"--output": os.path.join(root, f"check-{n}.table"),
                   "--pdf": os.path.join(root, f"check-{n}.pdf")}
        files = [open(os.path.join(root, f"check-{n}.{name}"), "w+b") for name in ("out", "err")]
        child = subprocess.Popen(command_of(cli, mode, cases, data, outputs),
                                 stdin=subprocess.DEVNULL, stdout=files[0], stderr=files[1])
        runs.append((child, files, outputs))
    results = []
    for child, files, outputs in runs:
        child.wait()
        result = []
        for f in files:
            f.seek(0)
            result.append(f.read())
            f.close()
        for option in MODES[mode]:
            with open(outputs[option], "rb") as f:
                content = f.read()
            if option == "--pdf":
                content = re.sub(rb"/CreationDate \(D:[^)]*\)", b"", content)
            result.append(content)
            os.remove(outputs[option])
        results.append(b"\0".join(result))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clis", nargs="+")
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--modes", default=",".join(MODES))
    parser.add_argument("--no-check", action="store_true")
    parser.add_argument("--names", help="column names of the programs, comma-separated")
    args = parser.parse_args()
    modes = args.modes.split(",")
    with tempfile.TemporaryDirectory() as root:
        cases = os.path.join(root, "cases.txt")
        with open(cases, "wb") as f:
            f.write(batch_bytes(args.lines))
        data = os.path.join(root, "data")
        os.mkdir(data)
        if not args.no_check:
            check_identical(modes, lambda mode: outputs_of(args.clis, mode, cases, data, root))
        outputs = {"--output": os.path.join(root, "table.txt"),
                   "--pdf": os.path.join(root, "table.pdf")}
        figures, loads = measure(args.clis, modes, args.rounds,
                                 lambda cli, mode: run(command_of(cli, mode, cases, data, outputs)))
        size = os.path.getsize(cases) >> 20
        print(f"{args.lines} batch lines ({size} MB), medians of {args.rounds} rounds, "
              f"load average {min(loads):.1f}-{max(loads):.1f}")
        print_table(figures, args.clis, modes, args.names.split(",") if args.names else None)

if __name__ == "__main__":
    main()
