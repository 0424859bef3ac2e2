#!/usr/bin/env python3
"""Times quorvel-cli on a large GenBank file against `wc -l` on the same file, from the page
cache, and compares peak memory with a file of one million bases.

    bench/sequence_bench.py [--bases 250000000] [--cli build/cli/quorvel-cli]

The files are made by make_genbank.py into bench/data/ (git-ignored; made when missing). Each
command runs five times; the best time counts. Needs /usr/bin/time (Debian package time). A zoom is timed as a walk with four zooms
minus the same walk without them, divided by four, since the command line always walks the
whole sequence first.
"""
import argparse
import json
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def ensure_file(path, bases, seed):
    if not path.exists():
        print(f"making {path} ({bases:,} bases)...", file=sys.stderr)
        subprocess.run([sys.executable, str(HERE / "make_genbank.py"), "--bases", str(bases),
                        "--seed", str(seed), str(path)], check=True)


def run(command, repeats=5):
    """Best wall time in seconds and peak resident memory in KiB over `repeats` runs. Memory is
    taken by /usr/bin/time, whose own small process starts each command, so the figure is the
    command's alone."""
    best, peak = float("inf"), 0
    report = HERE / "data" / ".rss"
    for _ in range(repeats):
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command,
                                stdout=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit(f"failed: {' '.join(command)}")
        best, peak = min(best, elapsed), max(peak, int(report.read_text().split()[-1]))
    return best, peak


def last_base(cli, path):
    out = subprocess.run([cli, "walk", str(path), "--format", "json"], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["walks"][0]["whole_last"]


def measure(cli, path):
    with open(path, "rb") as f:  # Into the page cache.
        while f.read(1 << 24):
            pass
    n = last_base(cli, path)
    zoom = f"{n // 2 + 1}:{n}"
    results = {
        "wc -l": run(["wc", "-l", str(path)]),
        "table L=3": run([cli, "table", str(path), "--length", "3", "--format", "tsv"]),
        "table L=6": run([cli, "table", str(path), "--length", "6", "--format", "tsv"]),
        "fresh walk": run([cli, "walk", str(path), "--format", "tsv"]),
    }
    zooms = 4
    walk_and_zooms = run([cli, "walk", str(path), "--format", "tsv"] + ["--zoom", zoom] * zooms)
    results["zoom to 2nd half"] = ((walk_and_zooms[0] - results["fresh walk"][0]) / zooms,
                                   walk_and_zooms[1])
    return n, results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bases", type=int, default=250_000_000)
    parser.add_argument("--small-bases", type=int, default=1_000_000)
    parser.add_argument("--cli", default=str(ROOT / "build" / "cli" / "quorvel-cli"))
    args = parser.parse_args()
    data = HERE / "data"
    data.mkdir(exist_ok=True)
    large, small = data / f"large-{args.bases}.dna", data / f"small-{args.small_bases}.dna"
    ensure_file(large, args.bases, 1)
    ensure_file(small, args.small_bases, 2)

    _, small_results = measure(args.cli, small)
    bases, results = measure(args.cli, large)
    size = large.stat().st_size
    wc_time = results["wc -l"][0]
    print(f"{large.name}: {size / 1e6:.0f} MB, {bases:,} bases; small file {args.small_bases:,} bases")
    print(f"{'':18} {'seconds':>8} {'x wc -l':>8} {'MB/s':>7} {'peak RSS':>10} {'small':>9} {'growth':>8}")
    for name, (seconds, rss) in results.items():
        small_rss = small_results[name][1]
        print(f"{name:18} {seconds:8.3f} {seconds / wc_time:8.1f} {size / seconds / 1e6:7.0f} "
              f"{rss / 1024:7.1f} MiB {small_rss / 1024:5.1f} MiB {(rss - small_rss) / 1024:+5.2f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
