#!/usr/bin/env python3
"""Runs the k-mer workflow of examples/kmers-workflow on three small genomes with two cores
and checks that the merged counts are those of one count of the three files together.

    kmers_workflow_test.py QUORVEL_CLI SOURCE_DIR

Exits 77 (skipped) with a message when snakemake is not installed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def genome(rng, records, length):
    text = ""
    for r in range(records):
        bases = "".join(rng.choice("acgtacgtacgtn") for _ in range(length))
        text += f">chr{r}\n" + "\n".join(bases[i:i + 60] for i in range(0, len(bases), 60)) + "\n"
    return text


def main():
    cli, source = sys.argv[1:3]
    snakemake = shutil.which("snakemake")
    if not snakemake:
        print("snakemake is not installed (Debian: apt-get install snakemake); skipped")
        return SKIPPED
    rng = random.Random(21)
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as work:
        genomes = os.path.join(work, "genomes")
        os.mkdir(genomes)
        texts = [genome(rng, 2, 3000), genome(rng, 1, 5000), genome(rng, 3, 700)]
        for name, text in zip(("alpha.fa", "beta.fasta", "gamma.fa"), texts):
            with open(os.path.join(genomes, name), "w") as out:
                out.write(text)
        out = os.path.join(work, "counts")
        run = subprocess.run(
            [snakemake, "-s", os.path.join(source, "examples", "kmers-workflow", "Snakefile"),
             "--cores", "2", "--directory", work, "--quiet",
             "--config", f"genomes={genomes}", f"out={out}", "k=9", f"quorvel_cli={cli}"],
            capture_output=True, text=True, env=dict(os.environ, HOME=work))
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            print("FAIL: the workflow did not run")
            return 1

        # One count of all three files together, in the same layout.
        together = os.path.join(work, "together.fa")
        with open(together, "w") as whole:
            whole.write("".join(texts))
        counted = subprocess.run(
            [cli, "kmers", together, "-k", "9", "--canonical", "--all", "--format", "tsv"],
            capture_output=True, text=True, check=True).stdout
        expected = subprocess.run([cli, "merge", "-", "--all", "--format", "tsv"],
                                  input=counted, capture_output=True, text=True,
                                  check=True).stdout
        histogram = subprocess.run([cli, "kmers", together, "-k", "9", "--canonical",
                                    "--histogram", "--format", "tsv"],
                                   capture_output=True, text=True, check=True).stdout
        with open(os.path.join(out, "merged.tsv")) as merged:
            merged_text = merged.read()
        with open(os.path.join(out, "merged.histo")) as histo:
            histo_text = histo.read()
        failures = []
        if merged_text != expected:
            failures.append("merged.tsv differs from the count of the files together")
        if histo_text != histogram:
            failures.append("merged.histo differs from the histogram of the files together")
        if len(merged_text.splitlines()) < 1000:
            failures.append("merged.tsv holds too few rows to be the whole count")
        for name in ("alpha", "beta", "gamma"):
            if not os.path.isfile(os.path.join(out, name + ".tsv")):
                failures.append(f"no count of {name}")
        for failure in failures:
            print("FAIL:", failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
