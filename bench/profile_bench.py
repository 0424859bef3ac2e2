#!/usr/bin/env python3
"""Checks `quorvel-cli profile` against a known truth: read sets simulated by
build/bench/simulate_reads from a random genome (diploid with a share of heterozygous SNPs,
and haploid), profiled from their FASTQ files. Prints each estimate beside the truth, the
relative error of the haploid length and the heterozygosity's error in percentage points,
with wall time and peak resident memory, and exits 1 when the length misses by more than
--length-tolerance (default 2 %) or the heterozygosity by more than --het-tolerance points
(default 0.15).

    bench/profile_bench.py [--megabases 100] [--coverage 30] [--read-length 150]
                           [--snp-rate 0.01] [--error-rate 0.005] [--threads 8]
                           [--data bench/data] [--keep]

The read sets are made in --data when they are not there (about 2 x 6.3 GB at the defaults)
and removed afterwards unless --keep. Needs a build in build/ and GNU time (/usr/bin/time).
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def simulate(path, args, ploidy, seed):
    if os.path.exists(path):
        return
    print(f"simulating {path}...", flush=True)
    subprocess.run([os.path.join(ROOT, "build/bench/simulate_reads"), path,
                    "--genome-length", str(int(args.megabases * 1e6)), "--ploidy", str(ploidy),
                    "--snp-rate", str(args.snp_rate if ploidy == 2 else 0),
                    "--read-length", str(args.read_length), "--coverage", str(args.coverage),
                    "--error-rate", str(args.error_rate), "--seed", str(seed)], check=True)


def profile(path, ploidy, threads):
    """The TSV fields of the profile, the wall seconds and the peak RSS in MiB."""
    timing = best_of([os.path.join(ROOT, "build/cli/quorvel-cli"), "profile", path,
                      "--ploidy", str(ploidy), "--threads", str(threads), "--format", "tsv"],
                     runs=1, capture=True)
    fields = dict(line.split("\t", 1) for line in timing.output.decode().splitlines())
    return fields, timing.seconds, timing.peak_mib


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--megabases", type=float, default=100)
    parser.add_argument("--coverage", type=float, default=30)
    parser.add_argument("--read-length", type=int, default=150)
    parser.add_argument("--snp-rate", type=float, default=0.01)
    parser.add_argument("--error-rate", type=float, default=0.005)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--data", default=os.path.join(ROOT, "bench/data"))
    parser.add_argument("--length-tolerance", type=float, default=0.02)
    parser.add_argument("--het-tolerance", type=float, default=0.15)
    parser.add_argument("--keep", action="store_true", help="keep the simulated read sets")
    args = parser.parse_args()
    os.makedirs(args.data, exist_ok=True)
    truth_length = args.megabases * 1e6
    tag = f"{args.megabases:g}M_{args.coverage:g}x"
    ok = True
    for ploidy, seed in ((2, 1), (1, 2)):
        path = os.path.join(args.data, f"profile_{'diploid' if ploidy == 2 else 'haploid'}_{tag}.fq")
        simulate(path, args, ploidy, seed)
        fields, seconds, mib = profile(path, ploidy, args.threads)
        length = float(fields["haploid_length"])
        length_error = length / truth_length - 1
        print(f"{os.path.basename(path)}: {seconds:.1f} s, {mib:.0f} MiB peak")
        print(f"  haploid length {length:.0f} +/- {float(fields['haploid_length_se']):.0f} bp"
              f" (truth {truth_length:.0f}: {100 * length_error:+.2f} %)")
        ok = ok and abs(length_error) <= args.length_tolerance
        if ploidy == 2:
            het = float(fields["heterozygosity_percent"])
            het_error = het - 100 * args.snp_rate
            print(f"  heterozygosity {het:.3f} % (truth {100 * args.snp_rate:g} %:"
                  f" {het_error:+.3f} points)")
            ok = ok and abs(het_error) <= args.het_tolerance
        print(f"  error rate {100 * float(fields['error_rate']):.3f} % a base"
              f" (truth {100 * args.error_rate:g} %), k-mer coverage {float(fields['kmer_coverage']):.2f},"
              f" duplication {float(fields['duplication']):.4f}, model fit"
              f" {float(fields['model_fit_percent']):.2f} %")
        if not args.keep:
            os.remove(path)
    print("within tolerance" if ok else "OUT OF TOLERANCE")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
