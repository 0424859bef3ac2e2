"""Best-of-N wall time and peak resident memory of a command, for the benchmarks of this folder.

GNU time (/usr/bin/time, Debian package time) starts each run and writes the command's own
peak resident set size, so the small process of time itself is not in the figure; the wall
time is taken around it with the monotonic clock. The best (least) wall time of the runs counts,
and the largest peak memory of them, so that a run that happened to be quick cannot hide one
that needed more memory.

    from timing import best_of, into_page_cache
    into_page_cache(path)
    result = best_of(["wc", "-l", str(path)], runs=5)
    print(result.seconds, result.peak_mib)
"""
import dataclasses
import subprocess
import sys
import tempfile
import time


@dataclasses.dataclass
class Timing:
    seconds: float      # The best wall time of the runs.
    peak_kib: int       # The largest peak resident memory of the runs, in KiB.
    output: bytes       # What the last run wrote on standard output, when it was captured.
    cpu_seconds: float  # Processor seconds (user and system, all threads) of the best run.

    @property
    def peak_mib(self):
        return self.peak_kib / 1024


def best_of(command, runs, shell=False, capture=False, stderr=None, check=True):
    """Runs `command` (a list of arguments, or with `shell` a line for sh -c) `runs` times and
    returns its Timing. Standard output is thrown away unless `capture`. When a run fails,
    exits with the command's standard error, or with `check` false prints it and returns
    None, so that a benchmark can go on with its other rows."""
    argv = ["sh", "-c", command] if shell else list(command)
    best, peak, output, cpu = float("inf"), 0, b"", 0.0
    with tempfile.NamedTemporaryFile("r", prefix="rss-") as report:
        for _ in range(max(1, runs)):
            start = time.perf_counter()
            done = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", report.name] + argv,
                                  stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                  stderr=subprocess.PIPE if stderr is None else stderr)
            elapsed = time.perf_counter() - start
            if done.returncode != 0:
                message = done.stderr.decode(errors="replace") if done.stderr else ""
                shown = command if shell else " ".join(command)
                if check:
                    sys.exit(f"failed: {shown}\n{message}")
                print(f"  failed: {shown}\n  {message.strip()[-300:]}")
                return None
            report.seek(0)
            kib, user, system = report.read().split()[-3:]
            if elapsed < best:
                best, cpu = elapsed, float(user) + float(system)
            peak = max(peak, int(kib))
            output = done.stdout or b""
    return Timing(best, peak, output, cpu)


def into_page_cache(path):
    """Reads the file once, so that every timed run reads it from memory."""
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass
