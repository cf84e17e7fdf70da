#!/usr/bin/python3
"""Time and peak resident memory of `trimelan-cli service` on a large protocol, in every mode.

The protocol (1,000,000 lines by default, code page 1251) has what a clerk's protocol has, in
proportions that make every path work: periods of +1.0 and +1.5 that overlap one another, periods
to subtract, lines the totals mark "Error" (a day that does not exist, an end before the start, a
coefficient outside the bands), the separator, result and "<----" lines of an earlier run, and
remarks with Russian text. Each round runs every mode with each program given, alternating the
programs and flipping their order every round; the figures are medians of the rounds. The output
of every program is compared byte for byte with the first one's: stdout and stderr as they are, a
PDF with its creation date masked. The page header's minute must agree too, so for the check the
programs run at the same time, and again when a minute began between their starts.

Usage: bench/service_memory.py CLI [CLI ...] [--lines N] [--rounds R] [--modes a,b]
                               [--names A,B] [--protocol mixed|same] [--no-check]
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
    "plain": [],
    "calendar": ["--method", "calendar"],
    "utf-8": ["--encoding", "utf-8"],
    "stdin": None,  # the protocol on stdin
    "merge": ["--merge-overlaps"],
    "merge+calendar": ["--merge-overlaps", "--method", "calendar"],
    "pdf": ["--pdf"],
    "pdf+merge": ["--merge-overlaps", "--pdf"],
}


def protocol_bytes(lines, seed=17):
    rng = random.Random(seed)
    first = -7305  # 01.01.1950 in days from 1970
    out = ["|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней",
           "|----+-----------+-----------+------+--------+-------------"]
    number = 0
    while len(out) < lines:
        kind = rng.random()
        number += 1
        start = first + rng.randrange(26000)
        end = start + rng.choice((0, rng.randrange(40), rng.randrange(400), rng.randrange(4000)))
        if kind < 0.62:
            k = "+1.0" if rng.random() < 0.7 else "+1.5"
            out.append(f" {number:4d}  {date_text(start)}  {date_text(end)} {k:>6}:>")
        elif kind < 0.72:
            k = "-1.0" if rng.random() < 0.8 else "-1.5"
            out.append(f" {number:4d}  {date_text(start)}  {date_text(end)} {k:>6}:>")
        elif kind < 0.77:
            bad = rng.choice((f"30.02.{1950 + rng.randrange(70)}",))
            wrong = rng.choice((
                f" {number:4d}  {bad}  {date_text(end)}   +1.0:>",
                f" {number:4d}  {date_text(end + 1)}  {date_text(start)}   +1.0:>",
                f" {number:4d}  {date_text(start)}  {date_text(end)}   +2.0:>   100   0/ 3/10"))
            out.append(wrong)
        elif kind < 0.82:
            out.append(rng.choice((
                "<--------------------------------------------------------->",
                "                          РЕЗУЛЬТАТ :>   1234    3/ 4/ 5",
                "<---- Пересечение периодов 1 и 2: 01.03.2001–30.06.2001, 122 дн.")))
        else:
            out.append(rng.choice(("Приказ № %d от %s" % (number, date_text(start)),
                                   "   служба в армии", "")))
    return "".join(line + "\r\n" for line in out[:lines]).encode("cp1251")


def same_periods_bytes(lines):
    """The protocol of bench/batch_numpy.py --rss: one whole year, line after line, so that every
    period overlaps every other one."""
    return b"".join(b"   %d  01.01.2000  31.12.2000   +1.0:>\r\n" % i for i in range(1, lines + 1))


def command_of(cli, mode, protocol, pdf):
    extra = MODES[mode]
    if extra is None:
        return [cli, "service", "-"], protocol
    if "--pdf" in extra:
        return [cli, "service", protocol] + extra + [pdf], None
    return [cli, "service", protocol] + extra, None


def outputs_of(clis, mode, protocol, root):
    """The bytes each program gives in a mode: stdout and stderr, or the PDF with its creation
    date masked. The programs run at the same time, so that their page headers show the same
    minute unless a minute begins between their starts."""
    runs = []
    for n, cli in enumerate(clis):
        pdf = os.path.join(root, f"check-{n}.pdf")
        command, stdin_path = command_of(cli, mode, protocol, pdf)
        # Files, not pipes: a program must not wait on a full pipe while another one runs.
        files = [open(stdin_path or os.devnull, "rb")] + [
            open(os.path.join(root, f"check-{n}.{name}"), "w+b") for name in ("out", "err")]
        child = subprocess.Popen(command, stdin=files[0], stdout=files[1], stderr=files[2])
        runs.append((child, files, pdf, "--pdf" in command))
    outputs = []
    for child, files, pdf, to_pdf in runs:
        child.wait()
        for f in files[1:]:
            f.seek(0)
        out, err = files[1].read(), files[2].read()
        for f in files:
            f.close()
        if to_pdf:
            with open(pdf, "rb") as f:
                out = re.sub(rb"/CreationDate \(D:[^)]*\)", b"", f.read())
            os.remove(pdf)
        outputs.append(out + b"\0" + err)
    return outputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clis", nargs="+")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--modes", default=",".join(MODES))
    parser.add_argument("--protocol", choices=("mixed", "same"), default="mixed",
                        help="mixed: the clerk's mix above; same: one period repeated")
    parser.add_argument("--no-check", action="store_true")
    parser.add_argument("--names", help="column names of the programs, comma-separated")
    args = parser.parse_args()
    modes = args.modes.split(",")
    with tempfile.TemporaryDirectory() as root:
        protocol = os.path.join(root, "protocol.txt")
        with open(protocol, "wb") as f:
            f.write(protocol_bytes(args.lines) if args.protocol == "mixed"
                    else same_periods_bytes(args.lines))
        pdf = os.path.join(root, "out.pdf")
        if not args.no_check:
            check_identical(modes, lambda mode: outputs_of(args.clis, mode, protocol, root))

        def run_one(cli, mode):
            command, stdin_path = command_of(cli, mode, protocol, pdf)
            return run(command, stdin_path)

        figures, loads = measure(args.clis, modes, args.rounds, run_one)
        size = os.path.getsize(protocol) >> 20
        print(f"{args.lines} protocol lines, {args.protocol} ({size} MB), medians of {args.rounds} "
              f"rounds, load average {min(loads):.1f}-{max(loads):.1f}")
        print_table(figures, args.clis, modes, args.names.split(",") if args.names else None)

if __name__ == "__main__":
    main()
