#!/usr/bin/env python3
"""The 500 most frequent blank-separated words of a file, lower-cased, with
collections.Counter: the straightforward Python way, for comparison in words_bench.py."""
import collections
import sys


def main():
    counts = collections.Counter()
    with open(sys.argv[1], "rb") as text:
        for line in text:
            counts.update(line.lower().split())
    out = sys.stdout
    for word, count in counts.most_common(500):
        out.write(f"{count}\t{word.decode('latin-1')}\n")


if __name__ == "__main__":
    main()
