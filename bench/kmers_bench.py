#!/usr/bin/env python3
"""Times `quorvel-cli kmers` against Jellyfish and KMC (the Debian packages `jellyfish` and
`kmc`, installed when missing; a peer that cannot be installed is skipped, and the report
says so), against `wc -l` at k = 6, and times `quorvel-cli merge` on 100 count files of
100,000 words. Every k-mer counter writes the count-of-counts histogram, so that output
formatting does not dominate. Prints wall time (best of --runs), peak resident memory and
the ratio of each peer to quorvel-cli (above 1: the peer is slower).

    bench/kmers_bench.py [--megabases 250] [--threads 8] [--runs 2] [--data bench/data]

Makes a random FASTA of 25 records first when it is not there. Needs a build in build/
(scripts/setup) and GNU time (/usr/bin/time).
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def measure(command, runs):
    """The best of `runs` runs of a shell line, or None when it failed."""
    return best_of(command, runs, shell=True, check=False)


def ensure_peer(package, binary):
    """True when `binary` is there, installing the Debian package when it is not."""
    if shutil.which(binary):
        return True
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print(f"installing {package}...", flush=True)
    subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends", package],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if shutil.which(binary):
        return True
    print(f"{package} cannot be installed here: its rows are skipped")
    return False


def make_fasta(path, megabases):
    """25 records of random bases (a, c, g, t), 60 to a line."""
    print(f"making {path} ({megabases:g} Mbp)...", flush=True)
    table = bytes.maketrans(bytes(range(256)), b"acgt" * 64)
    per_record = int(megabases * 1e6 / 25)
    with open(path, "wb") as out:
        for record in range(25):
            bases = os.urandom(per_record).translate(table)
            out.write(b">chr%d random\n" % (record + 1))
            out.write(b"\n".join(bases[i:i + 60] for i in range(0, per_record, 60)) + b"\n")


def row(name, threads, result, reference):
    if result is None:
        print(f"  {name:<34} {threads:>7}   failed")
        return
    ratio = "" if reference is None else f"{result.seconds / reference.seconds:8.2f}x"
    print(f"  {name:<34} {threads:>7} {result.seconds:9.2f} s {result.peak_mib:9.0f} MiB {ratio}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "data"))
    parser.add_argument("--megabases", type=float, default=250)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--runs", type=int, default=2, help="runs of each command; the best is kept")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--only", choices=("count", "merge"), help="run only these timings")
    args = parser.parse_args()

    cli = os.path.join(args.build, "cli", "quorvel-cli")
    if not os.access(cli, os.X_OK):
        sys.exit(f"kmers_bench: {cli} is missing; build first (scripts/setup)")
    os.makedirs(args.data, exist_ok=True)
    fasta = os.path.join(args.data, f"random-{args.megabases:g}M.fa")
    if not os.path.exists(fasta):
        make_fasta(fasta, args.megabases)
    subprocess.run(f"cat {shlex.quote(fasta)} > /dev/null", shell=True, check=True)
    peers = {"jellyfish": ensure_peer("jellyfish", "jellyfish"),
             "kmc": ensure_peer("kmc", "kmc") and shutil.which("kmc_tools") is not None}
    cores = os.cpu_count() or 1
    work = tempfile.mkdtemp(dir=args.data, prefix="kmers-bench-")
    q, f, w = shlex.quote(cli), shlex.quote(fasta), shlex.quote(work)

    def quorvel(k, threads, canonical):
        return (f"{q} kmers {f} -k {k} --threads {threads} --histogram --format tsv"
                + (" --canonical" if canonical else ""))

    def jellyfish(k, threads, canonical):
        size = "20M" if k <= 12 else "300M"
        return (f"jellyfish count -m {k} -s {size} -t {threads} {'-C' if canonical else ''} "
                f"-o {w}/jf.jf {f} && jellyfish histo -t {threads} {w}/jf.jf")

    def kmc(k, threads, canonical):
        return (f"kmc -k{k} -t{threads} -fm -ci1 -cs4294967295 {'' if canonical else '-b'} -hp "
                f"{f} {w}/kmc {w} > /dev/null && kmc_tools -t{threads} transform {w}/kmc "
                f"histogram {w}/kmc.histo -ci1 && cat {w}/kmc.histo")

    print(f"{fasta}: {os.path.getsize(fasta) / 1e6:.0f} MB; {cores} cores; best of {args.runs}")
    print(f"  {'command':<34} {'threads':>7} {'time':>11} {'peak':>13} {'vs quorvel':>9}")
    cases = [(12, False, args.threads), (12, False, cores), (21, True, args.threads),
             (31, True, args.threads)] if args.only != "merge" else []
    for k, canonical, threads in cases:
        print(f"k = {k}{', canonical' if canonical else ', overlapping'}:")
        ours = measure(quorvel(k, threads, canonical), args.runs)
        row("quorvel-cli kmers --histogram", threads, ours, None)
        for name, make in (("jellyfish", jellyfish), ("kmc", kmc)):
            if peers[name]:
                row(name, threads, measure(make(k, threads, canonical), args.runs), ours)
            else:
                print(f"  {name:<34} skipped: not installed")

    if args.only != "merge":
        print("k = 6 against wc -l:")
        ours = measure(quorvel(6, cores, False), args.runs)
        row("quorvel-cli kmers -k 6 --histogram", cores, ours, None)
        row("wc -l", 1, measure(f"wc -l {f}", args.runs), ours)
    if args.only == "count":
        shutil.rmtree(work)
        return

    print("merge of 100 count files of 100,000 words each (k = 21):")
    table = bytes.maketrans(bytes(range(256)), b"acgt" * 64)
    counts = []
    for i in range(100):
        part = os.path.join(work, f"part{i}.fa")
        with open(part, "wb") as out:
            bases = os.urandom(100020).translate(table)
            out.write(b">part\n" + b"\n".join(bases[j:j + 60] for j in range(0, len(bases), 60)) + b"\n")
        counts.append(os.path.join(work, f"part{i}.tsv"))
        subprocess.run(f"{q} kmers {shlex.quote(part)} -k 21 --all --format tsv --threads 1 "
                       f"> {shlex.quote(counts[-1])}", shell=True, check=True)
    files = " ".join(shlex.quote(path) for path in counts)
    row("quorvel-cli merge --histogram", cores, measure(f"{q} merge {files} --histogram --format tsv", args.runs), None)
    row("quorvel-cli merge --all (TSV)", cores, measure(f"{q} merge {files} --all --format tsv", args.runs), None)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
