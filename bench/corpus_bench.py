#!/usr/bin/env python3
"""Times the corpus commands against their peers on the same files in the same run: on the
Latin benchmark text (make_text, 500 MiB) with a 100 MiB reference made the same way,
`vocab --ngram 2` against `wc -w`, `keyness` against `vocab` of both texts, `concord --node
the --max 1000` against `grep -c -w the` and `collocates --node time` against `vocab`.
Prints the best wall time of each, the ratios the targets are stated in, processor seconds
and peak resident memory, with collocates and a sorted concordance also on the first fifth
of the text to show what their memory follows. With --before, another build's vocab,
`vocab --ngram 2` and `collocates` are timed in the same run, each after this build's.

    bench/corpus_bench.py [--runs 3] [--text bench/data/vocab-latin.txt]
                          [--reference bench/data/corpus-reference.txt] [--before OTHER-CLI]

Makes the texts first when they are not there. Needs a build in build/ (scripts/setup) and
GNU time (/usr/bin/time).
"""
import argparse
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vocab_bench import DATA, ROOT, measure  # noqa: E402


def made(make_text, path, megabytes):
    """`path`, made by make_text when it is not there."""
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        print(f"making {path} ({megabytes} MiB)...", flush=True)
        subprocess.run([make_text, path, str(megabytes)], check=True)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--text", default=os.path.join(DATA, "vocab-latin.txt"))
    parser.add_argument("--reference", default=os.path.join(DATA, "corpus-reference.txt"))
    parser.add_argument("--runs", type=int, default=3, help="runs of each command; best kept")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--before", help="another build's quorvel-cli, timed in the same run")
    args = parser.parse_args()

    cli = os.path.join(args.build, "cli", "quorvel-cli")
    make_text = os.path.join(args.build, "bench", "make_text")
    for tool in (cli, make_text):
        if not os.access(tool, os.X_OK):
            sys.exit(f"corpus_bench: {tool} is missing; build first (scripts/setup)")
    text = made(make_text, args.text, 500)
    reference = made(make_text, args.reference, 100)
    fifth = text + ".fifth"
    if not os.path.exists(fifth):
        with open(text, "rb") as whole, open(fifth, "wb") as part:
            part.write(whole.read(os.path.getsize(text) // 5))
    for path in (text, reference, fifth):
        subprocess.run(f"cat {shlex.quote(path)} > /dev/null", shell=True, check=True)

    q = shlex.quote(cli)
    t, r, f = shlex.quote(text), shlex.quote(reference), shlex.quote(fifth)
    out = "--format tsv --top 50"
    # grep stops at its first match when its output is /dev/null: its count goes to a pipe.
    commands = [
        ("wc -w", f"wc -w {t}"),
        ("vocab --ngram 2", f"{q} vocab {t} --ngram 2 {out}"),
        ("vocab text reference", f"{q} vocab {t} {r} {out}"),
        ("keyness", f"{q} keyness {t} --reference {r} {out}"),
        ("grep -c -w the", f"grep -c -w the {t} | cat"),
        ("concord --max 1000", f"{q} concord {t} --node the --max 1000"),
        ("vocab", f"{q} vocab {t} {out}"),
        ("collocates time", f"{q} collocates {t} --node time {out}"),
        ("fifth: collocates", f"{q} collocates {f} --node time {out}"),
        ("fifth: concord sorted", f"{q} concord {f} --node time --sort 1R --max 10"),
        ("concord sorted", f"{q} concord {t} --node time --sort 1R --max 10"),
    ]
    if args.before:
        b = shlex.quote(args.before)
        for name, command in [
            ("before: vocab --ngram 2", f"{b} vocab {t} --ngram 2 {out}"),
            ("before: vocab", f"{b} vocab {t} {out}"),
            ("before: collocates time", f"{b} collocates {t} --node time {out}"),
        ]:
            after = next(i for i, (now, _) in enumerate(commands) if now == name[8:]) + 1
            commands.insert(after, (name, command))
    rows = {}
    for name, command in commands:
        rows[name] = measure(command, args.runs)
        print(f"  measured {name}: {rows[name][0]:.2f} s", flush=True)

    load = open("/proc/loadavg").read().split()[0] if os.path.exists("/proc/loadavg") else "?"
    print(f"{os.cpu_count()} processors, load average {load}")
    print(f"{'command':<24}{'seconds':>9}{'cpu s':>8}{'peak RSS MiB':>14}")
    for name, (seconds, megabytes, cpu) in rows.items():
        print(f"{name:<24}{seconds:>9.2f}{cpu:>8.2f}{megabytes:>14.1f}")
    seconds = {name: row[0] for name, row in rows.items()}
    print(f"wc -w / vocab --ngram 2 = {seconds['wc -w'] / seconds['vocab --ngram 2']:.2f} "
          f"(target at least 2)")
    print(f"keyness / vocab of both = "
          f"{seconds['keyness'] / seconds['vocab text reference']:.2f} (target at most 1.5)")
    print(f"concord / grep -c -w = "
          f"{seconds['concord --max 1000'] / seconds['grep -c -w the']:.2f} (target at most 1.5)")
    print(f"collocates / vocab = {seconds['collocates time'] / seconds['vocab']:.2f} "
          f"(target at most 2)")
    if args.before:
        for name in ("vocab --ngram 2", "vocab", "collocates time"):
            print(f"{name}: before / now = {seconds['before: ' + name] / seconds[name]:.2f}")


if __name__ == "__main__":
    main()
