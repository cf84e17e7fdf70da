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
import statistics
import subprocess
import sys
import tempfile
import time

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


def date_text(day):
    return time.strftime("%d.%m.%Y", time.gmtime(day * 86400))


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


def run(command, stdin_path=None):
    """Seconds and peak RSS (MB) through /usr/bin/time. The protocol goes into a pipe that is
    read and thrown away, as when it is piped on: a file or the null device would be written
    straight, without the spool that holds the protocol back until the file has been read."""
    started = time.perf_counter()
    with open(stdin_path or os.devnull, "rb") as stdin, tempfile.TemporaryFile() as err:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin,
                                 stdout=subprocess.PIPE, stderr=err)
        while child.stdout.read(1 << 20):
            pass
        child.wait()
        seconds = time.perf_counter() - started
        err.seek(0)
        messages = err.read().decode()
    if child.returncode not in (0, 3):
        sys.exit(f"failed ({child.returncode}): {' '.join(command)}\n{messages[-2000:]}")
    return seconds, int(messages.strip().splitlines()[-1]) / 1024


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


def check_identical(clis, modes, protocol, root):
    for mode in modes:
        for attempt in range(3):
            outputs = outputs_of(clis, mode, protocol, root)
            if all(o == outputs[0] for o in outputs):
                break
            if "pdf" not in mode or attempt == 2:
                sys.exit(f"outputs differ in mode {mode}")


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
            check_identical(args.clis, modes, protocol, root)
        figures = {(m, c): ([], []) for m in modes for c in args.clis}
        for r in range(args.rounds):
            order = args.clis if r % 2 == 0 else list(reversed(args.clis))
            for mode in modes:
                for cli in order:
                    command, stdin_path = command_of(cli, mode, protocol, pdf)
                    seconds, rss = run(command, stdin_path)
                    figures[(mode, cli)][0].append(seconds)
                    figures[(mode, cli)][1].append(rss)
        size = os.path.getsize(protocol) >> 20
        print(f"{args.lines} protocol lines, {args.protocol} ({size} MB), medians of {args.rounds} rounds, "
              f"load average {os.getloadavg()[0]:.1f}")
        names = args.names.split(",") if args.names else args.clis
        print("| mode | " + " | ".join(f"{c}: s | MB" for c in names) + " |")
        print("|---|" + "---|---|" * len(args.clis))
        for mode in modes:
            cells = []
            for cli in args.clis:
                seconds, rss = figures[(mode, cli)]
                cells.append(f"{statistics.median(seconds):.2f} | {statistics.median(rss):.0f}")
            print(f"| {mode} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
