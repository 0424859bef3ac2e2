#!/usr/bin/env python3
"""Writes a synthetic GenBank flat file: a realistic header with features, ORIGIN, numbered
lines of 60 bases in groups of 10, and "//". The sequence drifts between regions of low and
high GC content and holds a few short runs of n, as assembled genomes do. The same seed
always gives the same file, and large files are written in big blocks.

    make_genbank.py --bases 250000000 --seed 1 bench/data/large.dna
"""
import argparse
import random
import sys

REGION = 60 * 2000  # Bases of one region of even GC content.


def header(bases, seed, rng):
    genes = []
    position = 1 + rng.randrange(500)
    while position < bases and len(genes) < 12:
        length = 300 + 3 * rng.randrange(600)
        end = min(bases, position + length - 1)
        genes.append((position, end))
        position = end + 200 + rng.randrange(5000)
    lines = [
        f"LOCUS       QV{seed:06d}   {bases:>12} bp    DNA     linear   SYN 22-DEC-2026",
        "DEFINITION  Synthetic chromosome for word statistics, complete sequence.",
        f"ACCESSION   QV{seed:06d}",
        f"VERSION     QV{seed:06d}.1",
        "KEYWORDS    synthetic; benchmark.",
        "SOURCE      synthetic construct",
        "  ORGANISM  synthetic construct",
        "            other sequences; artificial sequences.",
        "REFERENCE   1  (bases 1 to {})".format(bases),
        "  AUTHORS   Quorvel.",
        "  TITLE     Generated for testing and benchmarking",
        "  JOURNAL   Unpublished",
        "FEATURES             Location/Qualifiers",
        f"     source          1..{bases}",
        '                     /organism="synthetic construct"',
        '                     /mol_type="genomic DNA"',
    ]
    for number, (first, last) in enumerate(genes, 1):
        lines.append(f"     gene            {first}..{last}")
        lines.append(f'                     /gene="qvl{number}"')
        lines.append(f"     CDS             {first}..{last}")
        lines.append(f'                     /gene="qvl{number}"')
        lines.append("                     /codon_start=1")
        protein = "".join(rng.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range((last - first) // 3))
        text = '/translation="M' + protein + '"'
        for i in range(0, len(text), 58):
            lines.append("                     " + text[i:i + 58])
    lines.append("ORIGIN      ")
    return "\n".join(lines) + "\n"


def translation_table(gc):
    """Maps each byte value to a base so that g and c together take the share `gc`."""
    table = bytearray(256)
    cut = round(256 * gc / 2)
    for value in range(256):
        if value < cut:
            table[value] = ord("g")
        elif value < 2 * cut:
            table[value] = ord("c")
        elif value < 128 + cut:
            table[value] = ord("a")
        else:
            table[value] = ord("t")
    return bytes(table)


def sequence_regions(bases, rng):
    gc = 0.42
    made = 0
    while made < bases:
        gc = min(0.65, max(0.30, gc + rng.uniform(-0.04, 0.04)))
        count = min(REGION, bases - made)
        region = bytearray(rng.randbytes(count).translate(translation_table(gc)))
        if rng.random() < 0.02 and count > 200:
            gap = rng.randrange(count - 100)
            width = 10 + rng.randrange(90)
            region[gap:gap + width] = b"n" * width
        yield region.decode("ascii")
        made += count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bases", type=int, default=4000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("out")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with open(args.out, "w", encoding="ascii", newline="\n", buffering=1 << 22) as out:
        out.write(header(args.bases, args.seed, rng))
        position = 1
        for region in sequence_regions(args.bases, rng):
            lines = []
            for start in range(0, len(region), 60):
                line = region[start:start + 60]
                groups = " ".join(line[i:i + 10] for i in range(0, len(line), 10))
                lines.append(f"{position + start:>9} {groups}\n")
            out.write("".join(lines))
            position += len(region)
        out.write("//\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
