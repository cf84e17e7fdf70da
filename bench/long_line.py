#!/usr/bin/python3
"""Time and peak resident memory of `trimelan-cli batch` and `trimelan-cli service` on a file whose
one line is 8 MB to 1 GB long: the time must grow in step with the line (the same MB/s at every
size), and the memory by a small multiple of it.

The batch file is one remark line of the given length and one data line; the protocol is one
remark line of that length and one period. Each line passes through unchanged (the batch's table
keeps it, the protocol's totals skip it). Each round runs every size with each program given,
alternating the programs and flipping their order every round; the figures are medians of the
rounds. A run that takes longer than --timeout seconds is stopped and shown as «> T».

Usage: bench/long_line.py CLI [CLI ...] [--sizes 8,16,...] [--kinds batch,service] [--rounds R]
                          [--timeout S] [--names A,B]
Prints a Markdown table: per kind, size and program the median time (s), MB/s and peak RSS (MB).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

BLOCK = 1 << 20


def write_file(path, kind, megabytes):
    """The remark line of `megabytes` MB, written a block at a time, then one ordinary line."""
    with open(path, "wb") as f:
        f.write(b"; ")
        block = b"x" * BLOCK
        for _ in range(megabytes):
            f.write(block)
        if kind == "batch":
            f.write(b"\r\n1 01.01.2024 10 ?\r\n")
        else:
            f.write(b"\r\n1  01.01.2000  31.12.2000  +1.0:>\r\n")


def command_of(cli, kind, path, data):
    if kind == "batch":
        return [cli, "batch", path, "--data-dir", data]
    return [cli, "service", path, "--data-dir", data]


def run(command, timeout):
    """Seconds and peak RSS (MB) through /usr/bin/time, the output read from a pipe and thrown
    away; (None, None) when stopped after `timeout` seconds."""
    started = time.perf_counter()
    with tempfile.TemporaryFile() as err:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M"] + command,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                                 start_new_session=True)
        os.set_blocking(child.stdout.fileno(), False)
        while child.poll() is None:
            if time.perf_counter() - started > timeout:
                os.killpg(child.pid, 9)
                child.wait()
                return None, None
            try:
                while child.stdout.read(BLOCK):
                    pass
            except BlockingIOError:
                pass
            time.sleep(0.001)
        while child.stdout.read(BLOCK):
            pass
        seconds = time.perf_counter() - started
        err.seek(0)
        messages = err.read().decode()
    if child.returncode not in (0, 3):
        sys.exit(f"failed ({child.returncode}): {' '.join(command)}\n{messages[-2000:]}")
    return seconds, int(messages.strip().splitlines()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clis", nargs="+")
    parser.add_argument("--sizes", default="8,16,32,64,128,256,512,1024",
                        help="line lengths in MB, comma-separated")
    parser.add_argument("--kinds", default="batch,service")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--names", help="column names of the programs, comma-separated")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    kinds = args.kinds.split(",")
    names = args.names.split(",") if args.names else args.clis
    figures = {}
    loads = []
    with tempfile.TemporaryDirectory() as root:
        data = os.path.join(root, "data")
        os.mkdir(data)
        path = os.path.join(root, "long.txt")
        for kind in kinds:
            for size in sizes:
                write_file(path, kind, size)
                # A program stopped once at a size is not run there again.
                given_up = set()
                for r in range(args.rounds):
                    order = args.clis if r % 2 == 0 else list(reversed(args.clis))
                    for cli in order:
                        cell = figures.setdefault((kind, size, cli), ([], []))
                        if cli in given_up:
                            continue
                        seconds, rss = run(command_of(cli, kind, path, data), args.timeout)
                        loads.append(os.getloadavg()[0])
                        if seconds is None:
                            given_up.add(cli)
                            continue
                        cell[0].append(seconds)
                        cell[1].append(rss)
                os.remove(path)
    print(f"one line of {sizes[0]}-{sizes[-1]} MB, medians of {args.rounds} rounds, "
          f"load average {min(loads):.1f}-{max(loads):.1f}")
    print("| kind | MB | " + " | ".join(f"{n}: s | MB/s | RSS MB" for n in names) + " |")
    print("|---|---|" + "---|---|---|" * len(args.clis))
    for kind in kinds:
        for size in sizes:
            cells = []
            for cli in args.clis:
                seconds, rss = figures[(kind, size, cli)]
                if not seconds:
                    cells.append(f"> {args.timeout:.0f} | | ")
                    continue
                median = statistics.median(seconds)
                cells.append(f"{median:.2f} | {size / median:.0f} | "
                             f"{statistics.median(rss):.0f}")
            print(f"| {kind} | {size} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
