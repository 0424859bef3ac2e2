#!/usr/bin/env python3
"""Times `quorvel-cli vocab` against `wc -w` on the same files in the same run: the Latin
benchmark text (make_text, 500 MiB) and a Russian text generated from the words of the
Russian spelling dictionary (hunspell-ru, 200 MiB), on all processors and on one thread.
Prints wall time, throughput, the ratios the targets are stated in, and peak resident memory,
including a run on the first fifth of the Latin text and on that fifth read five times over
(the same words in a text five times longer) to show that memory follows the words, not the
length of the text.

    bench/vocab_bench.py [--runs 3] [--latin bench/data/vocab-latin.txt]
                         [--russian bench/data/vocab-russian.txt] [--threads N]

Makes the texts first when they are not there. Needs a build in build/ (scripts/setup),
GNU time (/usr/bin/time) and the Debian package hunspell-ru (scripts/test installs both).
"""
import argparse
import os
import random
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "bench", "data")
RUSSIAN_WORDS = "/usr/share/hunspell/ru_RU.dic"


def measure(command, runs):
    """Best wall time in seconds, the peak RSS in MiB and the processor seconds (user and
    system, all threads) of a shell line."""
    timing = best_of(command, runs, shell=True)
    return timing.seconds, timing.peak_mib, timing.cpu_seconds


def make_russian(path, megabytes, seed=20261222):
    """A text of Russian words drawn by a Zipf law (exponent 1.05) from the dictionary's
    words, in sentences with capitals, commas and full stops, lines of about 70 characters."""
    with open(RUSSIAN_WORDS, encoding="utf-8") as dictionary:
        next(dictionary)  # The word count.
        words = sorted({line.split("/")[0].strip().lower() for line in dictionary} - {""})
    generator = random.Random(seed)
    generator.shuffle(words)
    weights = [1 / (rank ** 1.05) for rank in range(1, len(words) + 1)]
    target = int(megabytes * 2**20)
    written = 0
    with open(path, "w", encoding="utf-8") as out:
        while written < target:
            batch = generator.choices(words, weights=weights, k=200000)
            lines, line, sentence = [], [], 0
            for word in batch:
                if sentence == 0:
                    word = word.capitalize()
                sentence += 1
                if sentence > 4 and generator.random() < 0.12:
                    word += "."
                    sentence = 0
                elif generator.random() < 0.06:
                    word += ","
                line.append(word)
                if sum(len(w) + 1 for w in line) > 70:
                    lines.append(" ".join(line))
                    line = []
            text = "\n".join(lines) + "\n"
            out.write(text)
            written += len(text.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--latin", default=os.path.join(DATA, "vocab-latin.txt"))
    parser.add_argument("--russian", default=os.path.join(DATA, "vocab-russian.txt"))
    parser.add_argument("--runs", type=int, default=3, help="runs of each command; best kept")
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()

    cli = os.path.join(args.build, "cli", "quorvel-cli")
    make_text = os.path.join(args.build, "bench", "make_text")
    for tool in (cli, make_text):
        if not os.access(tool, os.X_OK):
            sys.exit(f"vocab_bench: {tool} is missing; build first (scripts/setup)")
    if not os.path.exists(args.latin):
        os.makedirs(os.path.dirname(args.latin), exist_ok=True)
        print(f"making {args.latin} (500 MiB)...", flush=True)
        subprocess.run([make_text, args.latin, "500"], check=True)
    if not os.path.exists(args.russian):
        if not os.path.exists(RUSSIAN_WORDS):
            sys.exit(f"vocab_bench: {RUSSIAN_WORDS} is missing; install hunspell-ru")
        os.makedirs(os.path.dirname(args.russian), exist_ok=True)
        print(f"making {args.russian} (200 MiB)...", flush=True)
        make_russian(args.russian, 200)
    fifth = args.latin + ".fifth"
    if not os.path.exists(fifth):
        with open(args.latin, "rb") as whole, open(fifth, "wb") as part:
            part.write(whole.read(os.path.getsize(args.latin) // 5))

    vocab = f"{shlex.quote(cli)} vocab"
    output = "--format json --top 50"
    rows = []
    for label, path in (("latin", args.latin), ("russian", args.russian)):
        data = shlex.quote(path)
        subprocess.run(f"cat {data} > /dev/null", shell=True, check=True)  # Page cache.
        size = os.path.getsize(path) / 2**20
        for name, command in (
                ("wc -w", f"wc -w {data}"),
                (f"vocab, {args.threads} threads", f"{vocab} {data} {output} --threads {args.threads}"),
                ("vocab, 1 thread", f"{vocab} {data} {output} --threads 1")):
            seconds, megabytes, cpu = measure(command, args.runs)
            rows.append((label, name, size, seconds, megabytes, cpu))
            print(f"  measured {label} {name}: {seconds:.2f} s", flush=True)
    data = shlex.quote(fifth)
    memory = [
        ("latin fifth", f"{vocab} {data} {output} --threads {args.threads}"),
        ("latin fifth x5, piped", f"cat {data} {data} {data} {data} {data} | {vocab} - "
                                  f"{output} --threads {args.threads}"),
    ]
    memory_rows = [(name,) + measure(command, 1) for name, command in memory]

    # On a shared machine the wall times depend on what else runs; the load and the
    # processor seconds say how much.
    load = open("/proc/loadavg").read().split()[0] if os.path.exists("/proc/loadavg") else "?"
    print(f"locale {os.environ.get('LC_ALL') or os.environ.get('LANG', 'C')}, "
          f"{os.cpu_count()} processors, load average {load}")
    print(f"{'text':<9}{'command':<22}{'MiB':>7}{'seconds':>9}{'MiB/s':>8}{'cpu s':>8}"
          f"{'peak RSS MiB':>14}")
    for label, name, size, seconds, megabytes, cpu in rows:
        print(f"{label:<9}{name:<22}{size:>7.0f}{seconds:>9.2f}{size / seconds:>8.1f}{cpu:>8.2f}"
              f"{megabytes:>14.1f}")
    for name, seconds, megabytes, cpu in memory_rows:
        print(f"{name:<31}{'':>7}{seconds:>9.2f}{'':>8}{cpu:>8.2f}{megabytes:>14.1f}")
    by = {(label, name): (size, seconds) for label, name, size, seconds, _, _ in rows}
    all_threads = f"vocab, {args.threads} threads"
    wc_latin = by[("latin", "wc -w")][1]
    print(f"latin: wc -w / vocab on all threads = {wc_latin / by[('latin', all_threads)][1]:.2f} "
          f"(target at least 2)")
    print(f"latin: vocab on one thread / wc -w = {by[('latin', 'vocab, 1 thread')][1] / wc_latin:.2f} "
          f"(target at most 1.5)")
    for name in (all_threads, "vocab, 1 thread"):
        latin_speed = by[("latin", name)][0] / by[("latin", name)][1]
        russian_speed = by[("russian", name)][0] / by[("russian", name)][1]
        print(f"{name}: latin MiB/s / russian MiB/s = {latin_speed / russian_speed:.2f} "
              f"(target at most 2)")


if __name__ == "__main__":
    main()
