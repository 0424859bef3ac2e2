#!/usr/bin/env python3
"""Times `quorvel-cli words` on a large Zipf-like text against `wc -w`, the classic
tr | sort | uniq -c pipeline and a Python collections.Counter script, all on the same file.
Prints wall time, the ratio of each to quorvel-cli (above 1: slower than quorvel-cli) and
peak resident memory (for the pipeline, of its largest process).

    bench/words_bench.py [--megabytes 600] [--runs 3] [--data bench/data/zipf.txt]

Makes the text with the make_text tool first if the file is not there. Then times words on
1, 2, 4, 8 threads and every core, and measures the memory per distinct word on a text of
every five-letter word. Needs a build in
build/ (scripts/setup) and GNU time (/usr/bin/time).
"""
import argparse
import itertools
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def measure(command, runs):
    """Best wall time in seconds and the peak RSS in MiB of a shell line."""
    timing = best_of(command, runs, shell=True)
    return timing.seconds, timing.peak_mib


def make_distinct_words(path, letters):
    """Every word of `letters` letters a to z once, blank-separated: 26^5 = 11,881,376 words
    (71 MB) for five letters."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    print(f"making {path}...", flush=True)
    alphabet = "abcdefghijklmnopqrstuvwxyz"
    with open(path, "w") as out:
        for first in alphabet:
            out.write(" ".join(first + "".join(rest)
                               for rest in itertools.product(alphabet, repeat=letters - 1)))
            out.write("\n")


def memory_per_distinct_word(cli, data_dir, threads, letters=5):
    """Peak RSS of `words` on a text of 26^letters distinct words, less that on a text of
    one word, per distinct word; and the bound: twice the word's bytes plus 16."""
    distinct = os.path.join(data_dir, f"distinct{letters}.txt")
    if not os.path.exists(distinct):
        make_distinct_words(distinct, letters)
    tiny = os.path.join(data_dir, "one-word.txt")
    with open(tiny, "w") as out:
        out.write("word\n")
    words = 26 ** letters
    words_command = f"{shlex.quote(cli)} words --format tsv --threads {threads}"
    seconds, big = measure(f"{words_command} {shlex.quote(distinct)}", 1)
    _, small = measure(f"{words_command} {shlex.quote(tiny)}", 1)
    per_word = (big - small) * 2**20 / words
    print(f"{words:,} distinct words of {letters} letters on {threads} threads: {seconds:.2f} s, "
          f"peak RSS {big:.1f} MiB "
          f"(one word: {small:.1f} MiB), {per_word:.1f} bytes per distinct word "
          f"(bound {2 * letters + 16})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "data", "zipf.txt"))
    parser.add_argument("--megabytes", type=float, default=600)
    parser.add_argument("--runs", type=int, default=3,
                        help="runs of wc and quorvel-cli (best is kept); the others run once")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()

    cli = os.path.join(args.build, "cli", "quorvel-cli")
    make_text = os.path.join(args.build, "bench", "make_text")
    for tool in (cli, make_text):
        if not os.access(tool, os.X_OK):
            sys.exit(f"words_bench: {tool} is missing; build first (scripts/setup)")
    if not os.path.exists(args.data):
        os.makedirs(os.path.dirname(args.data), exist_ok=True)
        print(f"making {args.data} ({args.megabytes:g} MiB)...", flush=True)
        subprocess.run([make_text, args.data, str(args.megabytes)], check=True)
    data = shlex.quote(args.data)
    subprocess.run(f"cat {data} > /dev/null", shell=True, check=True)  # Into the page cache.

    here = os.path.dirname(os.path.abspath(__file__))
    commands = [
        ("quorvel-cli words", f"{shlex.quote(cli)} words {data} --format tsv", args.runs),
        ("wc -w", f"wc -w {data}", args.runs),
        ("tr|sort|uniq pipeline",
         f"tr -cs 'A-Za-z' '\\n' < {data} | tr 'A-Z' 'a-z' | sort | uniq -c | sort -rn "
         f"| head -500", 1),
        ("python Counter",
         f"{shlex.quote(sys.executable)} {shlex.quote(os.path.join(here, 'counter_words.py'))} "
         f"{data}", 1),
    ]
    size = os.path.getsize(args.data) / 2**20
    print(f"file: {args.data}, {size:.0f} MiB; locale {os.environ.get('LC_ALL') or os.environ.get('LANG', 'C')}")
    results = []
    for name, command, runs in commands:
        seconds, megabytes = measure(command, runs)
        results.append((name, seconds, megabytes))
        print(f"  measured {name}: {seconds:.2f} s", flush=True)
    base = results[0][1]
    print(f"{'command':<24}{'seconds':>9}{'x quorvel':>11}{'peak RSS MiB':>14}")
    for name, seconds, megabytes in results:
        print(f"{name:<24}{seconds:>9.2f}{seconds / base:>11.2f}{megabytes:>14.1f}")
    wc_seconds = results[1][1]
    print(f"quorvel-cli words / wc -w: {base / wc_seconds:.2f} (below 1: faster than wc -w)")
    print("words by threads:")
    cores = os.cpu_count() or 1
    one = None
    for threads in sorted({1, 2, 4, 8, cores}):
        seconds, megabytes = measure(
            f"{shlex.quote(cli)} words {data} --format tsv --threads {threads}", args.runs)
        one = one or seconds
        print(f"  {threads:3} threads {seconds:7.2f} s  speed-up {one / seconds:5.2f}  "
              f"x wc -w {seconds / wc_seconds:5.2f}  peak RSS {megabytes:6.1f} MiB")
    for threads in (1, cores):
        memory_per_distinct_word(cli, os.path.dirname(args.data), threads)


if __name__ == "__main__":
    main()
