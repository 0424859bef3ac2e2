#!/usr/bin/env python3
"""Times `quorvel-cli merge` of many count files in bounded memory: the same counts as
counts files (kmers --format counts) and as TSV (kmers --all --format tsv), merged into the
count-of-counts histogram with the same --memory, so the ratio says what the binary form
saves. The samples are like those of one species: a random genome of --words bases, and for
each file a copy of it with --snp of its bases changed (seeded), counted at k = 31,
canonical, so most words are shared between files and the rest are each file's own. Prints
wall time (best of --runs), peak resident memory and the ratio TSV / counts, and checks that
both merges give the same histogram.

    bench/merge_bench.py [--files 100] [--words 10000000] [--memory 1G] [--runs 1]
                         [--data bench/data/merge] [--counts-only]

The data are made once in --data (counts files of about 3 to 6 bytes a word, TSV of about
45); a second run reuses them. --counts-only makes and merges the counts files alone, for a
scale whose TSV would not fit on the disk. Needs a build in build/ and GNU time (/usr/bin/time).
"""
import argparse
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "cli", "quorvel-cli")


def measure(command, runs, output):
    """Best wall time in seconds and the peak RSS in MiB of `command` writing to `output`."""
    timing = best_of(command + ["-o", output], runs)
    return timing.seconds, timing.peak_mib


def make_data(folder, files, words, snp, kinds):
    rng = random.Random(2027)
    base = bytearray(rng.choices(b"acgt", k=words + 30))
    os.makedirs(folder, exist_ok=True)
    for i in range(files):
        counts = os.path.join(folder, f"sample{i:03d}.counts")
        tsv = os.path.join(folder, f"sample{i:03d}.tsv")
        if os.path.exists(counts) and ("tsv" not in kinds or os.path.exists(tsv)):
            continue
        genome = bytearray(base)
        for position in rng.sample(range(len(genome)), int(len(genome) * snp)):
            genome[position] = rng.choice(b"acgt".replace(bytes([genome[position]]), b""))
        fasta = os.path.join(folder, "sample.fa")
        with open(fasta, "wb") as out:
            out.write(b">sample\n")
            for at in range(0, len(genome), 80):
                out.write(genome[at:at + 80] + b"\n")
        subprocess.run([CLI, "kmers", fasta, "-k", "31", "--canonical", "--format", "counts",
                        "-o", counts], check=True)
        if "tsv" in kinds:
            subprocess.run([CLI, "merge", counts, "--all", "--format", "tsv", "-o", tsv],
                           check=True)
        os.remove(fasta)
        print(f"  made sample {i + 1} of {files}", end="\r", flush=True)
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--files", type=int, default=100)
    parser.add_argument("--words", type=int, default=10_000_000)
    parser.add_argument("--snp", type=float, default=0.01)
    parser.add_argument("--memory", default="1G")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "data", "merge"))
    parser.add_argument("--counts-only", action="store_true")
    args = parser.parse_args()
    kinds = ("counts",) if args.counts_only else ("counts", "tsv")
    folder = os.path.join(args.data, f"{args.files}x{args.words}")
    make_data(folder, args.files, args.words, args.snp, kinds)
    sizes = {}
    results = {}
    for kind in kinds:
        inputs = [os.path.join(folder, f"sample{i:03d}.{kind}") for i in range(args.files)]
        sizes[kind] = sum(os.path.getsize(path) for path in inputs) / 2**20
        output = os.path.join(folder, f"merged-from-{kind}.histo")
        results[kind] = measure([CLI, "merge", *inputs, "--memory", args.memory, "--histogram",
                                 "--format", "tsv"], args.runs, output)
    print(f"merge of {args.files} files of {args.words:,} words, --memory {args.memory}, "
          f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
    for kind in kinds:
        seconds, mib = results[kind]
        print(f"  from {kind:6}  {sizes[kind]:9.0f} MiB in  {seconds:8.2f} s  {mib:8.0f} MiB peak")
    if args.counts_only:
        return 0
    same = open(os.path.join(folder, "merged-from-counts.histo")).read() == \
        open(os.path.join(folder, "merged-from-tsv.histo")).read()
    print(f"  TSV / counts: {results['tsv'][0] / results['counts'][0]:.2f}x the time; "
          f"histograms {'equal' if same else 'DIFFER'}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
