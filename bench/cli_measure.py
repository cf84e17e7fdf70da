"""What bench/service_memory.py and bench/batch_memory.py share: running trimelan-cli for its time
and peak memory, comparing the programs' outputs, the alternating rounds and their table."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def date_text(day):
    return time.strftime("%d.%m.%Y", time.gmtime(day * 86400))


def run(command, stdin_path=None):
    """Seconds and peak RSS (MB) through /usr/bin/time. The output goes into a pipe that is read
    and thrown away, as when it is piped on: a file or the null device would be written straight,
    without the spool that holds it back until the input has been read."""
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


def check_identical(modes, outputs_of):
    """Stops unless outputs_of(mode) gives the same bytes for every program in every mode. A PDF
    mode is tried three times: a minute may begin between the programs' starts."""
    for mode in modes:
        for attempt in range(3):
            outputs = outputs_of(mode)
            if all(o == outputs[0] for o in outputs):
                break
            if "pdf" not in mode or attempt == 2:
                sys.exit(f"outputs differ in mode {mode}")


def measure(clis, modes, rounds, run_one):
    """run_one(cli, mode) -> (seconds, MB) for every mode and program, alternating the programs
    and flipping their order every round. The figures by (mode, program), and the load averages
    seen."""
    figures = {(m, c): ([], []) for m in modes for c in clis}
    loads = []
    for r in range(rounds):
        order = clis if r % 2 == 0 else list(reversed(clis))
        for mode in modes:
            for cli in order:
                seconds, rss = run_one(cli, mode)
                figures[(mode, cli)][0].append(seconds)
                figures[(mode, cli)][1].append(rss)
                loads.append(os.getloadavg()[0])
    return figures, loads


def print_table(figures, clis, modes, names=None):
    """A Markdown table: per mode and program the median time (s) and peak RSS (MB)."""
    print("| mode | " + " | ".join(f"{c}: s | MB" for c in names or clis) + " |")
    print("|---|" + "---|---|" * len(clis))
    for mode in modes:
        cells = []
        for cli in clis:
            seconds, rss = figures[(mode, cli)]
            cells.append(f"{statistics.median(seconds):.2f} | {statistics.median(rss):.0f}")
        print(f"| {mode} | " + " | ".join(cells) + " |")
