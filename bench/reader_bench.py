#!/usr/bin/env python3
"""Times every sequence command on the layouts the record reader must read at one speed: one
long record, the same sequence four times (four records) and many small records, each as
GenBank, EMBL and FASTA, then one-record and four-record files on one thread, and the FASTA
compressed as BGZF; each figure is a ratio to `wc -l` of the same file, measured in the same
run, from the page cache. With --before, a second build is timed in the same run, cell by
cell, and each cell reads "now/before".

    bench/reader_bench.py [--bases 50000000] [--records 10000] [--cli build/cli/quorvel-cli]
                          [--before OTHER-CLI] [--repeats 3] [--threads 8]

The files are made into bench/data/ (git-ignored) when missing: the long record by
make_genbank.py, the others from its sequence. bgzip (Debian package tabix) is installed when
missing for the BGZF row. The best of --repeats runs counts (timing.py).
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys

from timing import best_of, into_page_cache

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def base_lines(sequence):
    """Each line of 60 bases as its first index, its length and its groups of 10."""
    for start in range(0, len(sequence), 60):
        line = sequence[start:start + 60]
        yield start, len(line), " ".join(line[i:i + 10] for i in range(0, len(line), 10))


def genbank_record(name, sequence):
    """A short header, ORIGIN, numbered lines of 60 in groups of 10, "//"."""
    lines = [f"LOCUS       {name:<16}{len(sequence):>12} bp    DNA     linear   SYN 05-JAN-2027",
             "DEFINITION  Benchmark record.", "ORIGIN"]
    lines += [f"{start + 1:>9} {groups}" for start, _, groups in base_lines(sequence)]
    lines.append("//")
    return "\n".join(lines) + "\n"


def embl_record(name, sequence):
    """ID, SQ, lines of 60 in groups of 10 with the position of their last base, "//"."""
    lines = [f"ID   {name}; SV 1; linear; genomic DNA; STD; SYN; {len(sequence)} BP.", "XX",
             "DE   Benchmark record.", "XX", f"SQ   Sequence {len(sequence)} BP;"]
    lines += [f"     {groups:<66}{start + length:>9}"
              for start, length, groups in base_lines(sequence)]
    lines.append("//")
    return "\n".join(lines) + "\n"


def fasta_record(name, sequence):
    return f">{name}\n" + "".join(sequence[i:i + 60] + "\n" for i in range(0, len(sequence), 60))


def sequence_of(genbank):
    """The letters of the sequence section of a one-record GenBank file."""
    drop = bytes(range(48, 58)) + b" \n"
    pieces = []
    with open(genbank, "rb") as src:
        for line in src:
            if line.startswith(b"ORIGIN"):
                break
        for line in src:
            if line.startswith(b"//"):
                break
            pieces.append(line.translate(None, drop))
    return b"".join(pieces).decode("ascii")


def make_files(data, bases, records):
    one = data / f"reader-one-{bases}.dna"
    if not one.exists():
        print(f"making {one} ({bases:,} bases)...", file=sys.stderr, flush=True)
        subprocess.run([sys.executable, str(HERE / "make_genbank.py"), "--bases", str(bases),
                        "--seed", "21", str(one)], check=True)
    files = {"one": one}
    names = {"one_embl": f"reader-one-{bases}.embl", "one_fa": f"reader-one-{bases}.fa",
             "four_gb": f"reader-four-{bases}.dna", "four_embl": f"reader-four-{bases}.embl",
             "four_fa": f"reader-four-{bases}.fa",
             "many_gb": f"reader-many-{bases}-{records}.dna",
             "many_embl": f"reader-many-{bases}-{records}.embl",
             "many_fa": f"reader-many-{bases}-{records}.fa"}
    for key, name in names.items():
        files[key] = data / name
    if not all(path.exists() for path in files.values()):
        print("making the four-record and many-record files...", file=sys.stderr, flush=True)
        sequence = sequence_of(one)
        with open(files["one_embl"], "w") as out:
            out.write(embl_record("ONE", sequence))
        with open(files["one_fa"], "w") as out:
            out.write(fasta_record("ONE", sequence))
        writers = {"gb": genbank_record, "embl": embl_record, "fa": fasta_record}
        for suffix, record in writers.items():
            with open(files["four_" + suffix], "w") as out:
                for copy in range(4):
                    out.write(record(f"COPY{copy + 1}", sequence))
        size = len(sequence) // records
        with open(files["many_gb"], "w") as gb, open(files["many_embl"], "w") as embl, \
                open(files["many_fa"], "w") as fa:
            for r in range(records):
                piece = sequence[r * size:(r + 1) * size]
                gb.write(genbank_record(f"PIECE{r + 1}", piece))
                embl.write(embl_record(f"PIECE{r + 1}", piece))
                fa.write(fasta_record(f"PIECE{r + 1}", piece))
    packed = data / (names["four_fa"] + ".bgz.gz")
    if shutil.which("bgzip") is None:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends", "tabix"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if shutil.which("bgzip") and not packed.exists():
        with open(packed, "wb") as out:
            subprocess.run(["bgzip", "-c", "-@", str(os.cpu_count()), str(files["four_fa"])],
                           stdout=out, check=True)
    if packed.exists():
        files["four_bgzf"] = packed
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bases", type=int, default=50_000_000)
    parser.add_argument("--records", type=int, default=10_000)
    parser.add_argument("--cli", default=str(ROOT / "build" / "cli" / "quorvel-cli"))
    parser.add_argument("--before", help="another build's quorvel-cli, timed in the same run")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8, help="for kmers k = 12")
    args = parser.parse_args()
    data = HERE / "data"
    data.mkdir(exist_ok=True)
    files = make_files(data, args.bases, args.records)
    cli = args.cli
    commands = {
        "table L6": lambda f: ["table", f, "--length", "6", "--format", "tsv", "--quiet"],
        "walk": lambda f: ["walk", f, "--format", "tsv", "--quiet"],
        "skew": lambda f: ["skew", f, "--format", "tsv"],
        "dfa": lambda f: ["dfa", f, "--format", "tsv"],
        "kmers k6": lambda f: ["kmers", f, "-k", "6", "--histogram", "--format", "tsv"],
        f"kmers k12 {args.threads} thr": lambda f: ["kmers", f, "-k", "12", "--histogram",
                                                    "--format", "tsv", "--threads",
                                                    str(args.threads)],
    }
    each = list(commands)
    scans = ["table L6", "walk"]
    many = f"{args.records:,} records"
    rows = [
        ("one-record GenBank", "one", each[:5], []),
        ("one-record EMBL", "one_embl", scans, []),
        ("one-record FASTA", "one_fa", each[:5], []),
        ("4-record GenBank", "four_gb", scans, []),
        ("4-record EMBL", "four_embl", scans, []),
        ("4 records as FASTA", "four_fa", each, []),
        (f"{many} GenBank", "many_gb", scans, []),
        (f"{many} EMBL", "many_embl", scans, []),
        (f"{many} FASTA", "many_fa", scans + ["skew", "kmers k6"], []),
        ("one thread, one-record GenBank", "one", scans, ["--threads", "1"]),
        ("one thread, 4-record GenBank", "four_gb", scans, ["--threads", "1"]),
        ("one thread, 4-record EMBL", "four_embl", scans, ["--threads", "1"]),
    ]
    builds = [cli] + ([args.before] if args.before else [])
    print(f"{args.bases:,} bases; {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}; "
          f"best of {args.repeats}; x wc -l of the same file"
          + (f"; cells: now/before ({args.before})" if args.before else ""))
    print(f"{'input':32} {'MB':>6} {'wc -l s':>8}" + "".join(f" {name:>14}" for name in each))
    for label, key, wanted, extra in rows:
        path = str(files[key])
        into_page_cache(path)
        wc = best_of(["wc", "-l", path], args.repeats).seconds
        cells = []
        for name in each:
            if name not in wanted:
                cells.append(f" {'':>14}")
                continue
            ratios = [best_of([build] + commands[name](path) + extra, args.repeats).seconds / wc
                      for build in builds]
            cells.append(f" {'/'.join(f'{ratio:.1f}' for ratio in ratios) + 'x':>14}")
        size = os.path.getsize(path) / 1e6
        print(f"{label:32} {size:6.0f} {wc:8.3f}" + "".join(cells), flush=True)
    if "four_bgzf" in files:
        packed = str(files["four_bgzf"])
        into_page_cache(packed)
        cores = str(os.cpu_count())
        bgzip = best_of(["bgzip", "-dc", "-@", cores, packed], args.repeats).seconds
        print(f"BGZF FASTA ({os.path.getsize(packed) / 1e6:.0f} MB): bgzip -dc -@ {cores} "
              f"{bgzip:.3f} s", flush=True)
        reader = pathlib.Path(cli).parent.parent / "bench" / "read_input"
        timed = {"kmers k6": [cli] + commands["kmers k6"](packed),
                 "table L6": [cli] + commands["table L6"](packed)}
        if reader.exists():
            timed = {"read_input": [str(reader), packed], **timed}
        for name, command in timed.items():
            seconds = best_of(command, args.repeats).seconds
            print(f"  {name:12} {seconds:8.3f} s  {seconds / bgzip:6.2f}x bgzip", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
