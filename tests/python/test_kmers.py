"""quorvel.kmers against 'quorvel-cli kmers' on the same inputs."""
import os
import subprocess
import threading

import numpy as np
import pytest

import quorvel
from conftest import CLI, cli_failure, ctrl_c_delay

TOTALS = ["k", "step", "canonical", "words", "distinct", "skipped", "complete"]

CASES = [
    dict(k=3),
    dict(k=2, step=2, canonical=True),
    dict(k=4, per_record=True, top=5),
    dict(k=1, min_count=3),
    dict(k=2, min_count=2, max_count=3),
    dict(k=5, histogram=True),
    dict(k=13, canonical=True),
]


def cli_args(options):
    args = []
    for name, value in options.items():
        flag = "--" + name.replace("_", "-")
        args += [flag] if value is True else [flag, value]
    return args


@pytest.mark.parametrize("options", CASES, ids=lambda o: ",".join(map(str, o.items())))
def test_matches_the_command_line(cli, fasta, options):
    expected = cli("kmers", fasta, *cli_args(options))
    results = quorvel.kmers(str(fasta), **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        for name in TOTALS:
            assert getattr(result, name) == want[name], name
        assert result.entropy_bits == pytest.approx(want["entropy_bits"], abs=1e-6)
        assert result.file == str(fasta)
        if options.get("per_record"):
            assert (result.record, result.index) == (want["record"], want["index"])
        if options.get("histogram"):
            assert result.rows.tolist() == [(b["count"], b["kmers"]) for b in want["histogram"]]
        else:
            assert [(r.decode(), int(c)) for r, c in zip(result.rows["kmer"], result.rows["count"])] \
                == [(r["kmer"], r["count"]) for r in want["rows"]]
            assert result.rows["frequency"] == pytest.approx(
                [r["frequency"] for r in want["rows"]], rel=1e-5)


def test_memory_sequence_counts_as_a_file(fasta):
    from_file = quorvel.kmers(fasta, k=3)[0]
    from_memory = quorvel.kmers(sequence=fasta.read_bytes(), k=3)[0]
    assert from_memory.file == "<sequence>"
    assert from_memory.rows.tolist() == from_file.rows.tolist()
    assert quorvel.kmers(sequence="ACGTT", k=2)[0].counts["gt"] == 1


def test_rna_counts_as_its_dna_twin(tmp_path):
    dna = tmp_path / "dna.fa"
    dna.write_text(">one\nACGTTGCAAGCTTCGAGGATCCATGCATGCAAATTTGGG\n>two\nttgacctagtt\n")
    rna = tmp_path / "rna.fa"
    rna.write_text(dna.read_text().replace("T", "U").replace("t", "u"))
    [twin] = quorvel.kmers(dna, k=3)
    [got] = quorvel.kmers(rna, k=3, rna=True)
    assert (got.words, got.skipped) == (twin.words, twin.skipped)
    assert got.rows.tolist() == twin.rows.tolist()
    assert quorvel.kmers(rna, k=3)[0].words < got.words


def test_several_files_give_one_result_each(fasta, big_fasta):
    results = quorvel.kmers([fasta, big_fasta], k=2)
    assert [r.file for r in results] == [str(fasta), str(big_fasta)]
    assert results[1].words == 3_000_000 - 2


def test_counts_dense_and_pandas_agree(fasta):
    result = quorvel.kmers(fasta, k=3)[0]
    dense = result.dense()
    assert dense.shape == (64,) and dense.sum() == result.words
    codes = {"a": 0, "c": 1, "g": 2, "t": 3}
    for kmer, count in result.counts.items():
        code = 0
        for base in kmer:
            code = code * 4 + codes[base]
        assert dense[code] == count == result.counts[kmer]
    assert "nnn" not in result.counts and len(result.counts) == result.distinct
    with pytest.raises(KeyError):
        result.counts["nnn"]
    with pytest.raises(quorvel.UsageError, match="k of 12 at most"):
        quorvel.kmers(fasta, k=13)[0].dense()
    pandas = pytest.importorskip("pandas")
    frame = result.to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert frame["kmer"].tolist() == [k.decode() for k in result.rows["kmer"]]


def test_threads_do_not_change_the_result(big_fasta):
    for k in (12, 17):
        one, many = (quorvel.kmers(big_fasta, k=k, canonical=True, threads=t)[0] for t in (1, 7))
        assert np.array_equal(one.rows, many.rows)
        # Rows of this many (tens of MB) are held in memory of the module's own: every one
        # is filled.
        assert one.rows["count"].sum() == one.words and len(one.rows) == one.distinct
        assert (one.words, one.distinct, one.entropy_bits) == \
            (many.words, many.distinct, many.entropy_bits)


@pytest.mark.parametrize("options, args", [
    (dict(k=0), ["-k", "0"]),
    (dict(step=0), ["--step", "0"]),
    (dict(top=3, all=True), ["--top", "3", "--all"]),
    (dict(histogram=True, min_count=2), ["--histogram", "--min-count", "2"]),
    (dict(threads=0), ["--threads", "0"]),
    (dict(top=0), ["--top", "0"]),
    (dict(min_count=3, max_count=2), ["--min-count", "3", "--max-count", "2"]),
])
def test_bad_options_raise_usage_errors_with_the_cli_message(fasta, options, args):
    from conftest import cli_failure
    code, message = cli_failure("kmers", fasta, *args)
    with pytest.raises(quorvel.UsageError) as raised:
        quorvel.kmers(fasta, **options)
    assert code == 2 and str(raised.value) == "kmers: " + message
    assert isinstance(raised.value, quorvel.Error)


def test_unreadable_inputs(tmp_path, fasta):
    from conftest import cli_failure
    words = tmp_path / "words.txt"
    words.write_text("Hello, world: not DNA at all!\n")
    empty = tmp_path / "empty.fa"
    empty.write_bytes(b"")
    cases = [(tmp_path / "missing.fa", quorvel.UnreadableError),
             (tmp_path, quorvel.UnreadableError),
             (words, quorvel.NotSequenceFileError),
             (empty, quorvel.NotSequenceFileError)]
    for path, kind in cases:
        code, message = cli_failure("kmers", path)
        assert code == 1
        with pytest.raises(kind) as raised:
            quorvel.kmers([fasta, path])
        assert str(raised.value) == message
        assert message.startswith(f"{path}: ")
        assert isinstance(raised.value, quorvel.UnreadableError)


def test_a_file_that_grows_while_counted(tmp_path):
    path = tmp_path / "grows.fa"
    path.write_text("acgt" * (16 << 20))
    stop = threading.Event()

    def grow():
        while not stop.wait(0.01):
            with open(path, "a") as out:
                out.write("acgt\n")
    grower = threading.Thread(target=grow)
    grower.start()
    try:
        with pytest.raises(quorvel.ChangedWhileReadError,
                           match="changed while it was being read"):
            quorvel.kmers(path, k=31, threads=1)
    finally:
        stop.set()
        grower.join()


def test_ctrl_c_stops_a_long_count_within_a_second(tmp_path):
    path = tmp_path / "long.fa"
    block = ("acgtgca" * 150 + "\n") * 1000
    with open(path, "w") as out:
        out.write(">long\n")
        for _ in range(100):
            out.write(block)
    # The round being counted when the signal comes is finished: 16 Mi characters on four
    # threads take well under a second.
    delay = ctrl_c_delay(lambda: quorvel.kmers(path, k=31, threads=4), after=0.2)
    assert delay < 1.0, f"stopped {delay:.2f} s after Ctrl-C"
    # The module goes on working after an interrupted count.
    assert quorvel.kmers(sequence="acgt", k=2)[0].words == 3


def test_merge_sums_spectra_as_the_command_line_merges_tables(cli, tmp_path, fasta, big_fasta):
    tables = []
    for i, path in enumerate((fasta, big_fasta)):
        table = tmp_path / f"part{i}.tsv"
        table.write_bytes(subprocess.run(
            [CLI, "kmers", str(path), "-k", "5", "--all", "--format", "tsv"],
            capture_output=True, check=True).stdout)
        tables.append(table)
    for options, args in [(dict(), []), (dict(top=7), ["--top", "7"]),
                          (dict(histogram=True), ["--histogram"])]:
        [want] = cli("merge", *tables, *args)
        got = quorvel.merge(quorvel.kmers([fasta, big_fasta], k=5, top=3), **options)
        assert got.file == "merged" and got.complete == want["complete"]
        for name in ("words", "distinct", "skipped", "k", "step", "canonical"):
            assert getattr(got, name) == want[name], name
        if "histogram" in want:
            assert got.rows.tolist() == [(b["count"], b["kmers"]) for b in want["histogram"]]
        else:
            assert [(r.decode(), int(c)) for r, c in zip(got.rows["kmer"], got.rows["count"])] \
                == [(r["kmer"], r["count"]) for r in want["rows"]]
    with pytest.raises(quorvel.UsageError, match="merge: result 2"):
        quorvel.merge([quorvel.kmers(fasta, k=3)[0], quorvel.kmers(fasta, k=4)[0]])


def test_merge_reads_the_count_files_that_the_command_line_merges(cli, tmp_path, fasta, big_fasta):
    """Counts files, TSV and JSON tables by path, alone or mixed with spectra counted here,
    give the command line's sum; a file it refuses fails with its message."""
    tables = {}
    for form in ("counts", "tsv", "json"):
        for i, path in enumerate((fasta, big_fasta)):
            table = tables[form, i] = tmp_path / f"part{i}.{form}"
            subprocess.run([CLI, "kmers", str(path), "-k", "5", "--all", "--format", form,
                            "-o", str(table)], check=True)
    [want] = cli("merge", tables["counts", 0], tables["tsv", 1])
    expected = [(r["kmer"], r["count"]) for r in want["rows"]]
    for given in ([tables["counts", 0], tables["tsv", 1]],
                  [str(tables["json", 0]), os.fsencode(tables["counts", 1])],
                  [quorvel.kmers(fasta, k=5)[0], tables["json", 1]]):
        got = quorvel.merge(given, threads=2)
        assert (got.file, got.words, got.distinct, got.skipped) == \
            ("merged", want["words"], want["distinct"], want["skipped"])
        assert [(r.decode(), int(c)) for r, c in zip(got.rows["kmer"], got.rows["count"])] \
            == expected
    assert quorvel.merge(tables["counts", 0]).words == quorvel.kmers(fasta, k=5)[0].words

    histogram = tmp_path / "histogram.tsv"
    histogram.write_bytes(subprocess.run([CLI, "kmers", str(fasta), "-k", "5", "--histogram",
                                          "--format", "tsv"], capture_output=True,
                                         check=True).stdout)
    bad_row = tmp_path / "bad_row.tsv"
    bad_row.write_text(tables["tsv", 0].read_text().replace("\tacgta\t", "\tacgtx\t"))
    k4 = tmp_path / "k4.counts"
    subprocess.run([CLI, "kmers", str(fasta), "-k", "4", "--all", "--format", "counts", "-o",
                    str(k4)], check=True)
    for files, kind in [([histogram], quorvel.UsageError),
                        ([tables["tsv", 1], k4], quorvel.UsageError),
                        ([bad_row], quorvel.UnreadableError),
                        ([tmp_path / "missing.counts"], quorvel.UnreadableError),
                        ([fasta], quorvel.UnreadableError)]:
        code, message = cli_failure("merge", *files)
        assert code == (2 if kind is quorvel.UsageError else 1)
        with pytest.raises(kind) as raised:
            quorvel.merge(files)
        assert str(raised.value) == (f"merge: {message}" if kind is quorvel.UsageError else message)
    with pytest.raises(quorvel.UsageError):
        quorvel.merge([])
