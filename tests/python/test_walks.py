"""quorvel.skew and quorvel.dfa against 'quorvel-cli skew' and 'quorvel-cli dfa'."""
import math

import numpy as np
import pytest

import quorvel
from conftest import cli_failure, random_bases


@pytest.fixture
def records(tmp_path):
    path = tmp_path / "walks.fa"
    path.write_text(f">one\n{random_bases(5000, 3)}NNNN\n>two\n{'gc' * 40}{random_bases(3000, 4)}\n")
    return path


def same(value, want):
    if want is None:
        return value is None or (isinstance(value, float) and math.isnan(value))
    return value == pytest.approx(want, rel=1e-12, abs=1e-12)


@pytest.mark.parametrize("options", [
    dict(),
    dict(window=700, step=300, circular=True),
    dict(up="GA", down="tc", window=1000, record="two"),
    dict(window=4000, record=1),
])
def test_skew_matches_the_command_line(cli, records, options):
    args = []
    for name, value in options.items():
        args += [f"--{name}"] if value is True else [f"--{name}", value]
    expected = cli("skew", records, *args)
    results = quorvel.skew(records, **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        for name in ("file", "record", "index", "length", "up", "down", "window", "step"):
            assert getattr(result, name) == want[name], name
        for name, value in want["cumulative"].items():
            assert getattr(result, name) == value, name
        assert len(result.rows) == len(want["windows"])
        for row, window in zip(result.rows, want["windows"]):
            for name, value in window.items():
                assert same(row[name].item(), value), name
        assert result.walk.dtype == np.int64 and len(result.walk) == len(result.rows) + 1
        assert result.walk[-1] == result.end and result.walk_positions[-1] == result.length


@pytest.mark.parametrize("options", [
    dict(),
    dict(up="ag", order=2, min_box=10, sizes=6, fit=(10, 400), record="one"),
    dict(max_box=500, sizes=3),
])
def test_dfa_matches_the_command_line(cli, records, options):
    args = []
    for name, value in options.items():
        value = f"{value[0]}:{value[1]}" if name == "fit" else value
        args += [f"--{name.replace('_', '-')}", value]
    expected = cli("dfa", records, *args)
    results = quorvel.dfa(records, **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        for name in ("file", "record", "index", "up", "order", "bases"):
            assert getattr(result, name) == want[name], name
        assert result.n.tolist() == [s["n"] for s in want["sizes"]]
        assert result.rows["boxes"].tolist() == [s["boxes"] for s in want["sizes"]]
        assert result.F.tolist() == [s["F"] for s in want["sizes"]]
        for name in ("alpha", "alpha_stderr", "intercept", "r2"):
            assert same(result.fit[name], want[name]), name


def test_walks_of_memory_and_threads(records):
    text = records.read_text()
    from_memory = quorvel.skew(sequence=text, window=900)
    from_file = quorvel.skew(records, window=900)
    assert [r.file for r in from_memory] == ["<sequence>"] * 2
    assert [r.rows.tobytes() for r in from_memory] == [r.rows.tobytes() for r in from_file]
    one, many = (quorvel.dfa(records, threads=t, sizes=10) for t in (1, 5))
    assert [r.F.tolist() for r in one] == [r.F.tolist() for r in many]


def test_walks_read_rna_as_its_dna_twin(tmp_path):
    dna = tmp_path / "dna.fa"
    dna.write_text(">one\n" + "ACGTTGCAAGCTTCGAGGATCCATGCATGCAAATTTGGGCT" * 3 + "\n")
    rna = tmp_path / "rna.fa"
    rna.write_text(dna.read_text().replace("T", "U"))
    # skew counts t up with up="t"; dfa's walk steps up at c and t.
    twin, got = quorvel.skew(dna, up="t", window=50)[0], quorvel.skew(rna, up="t", window=50,
                                                                      rna=True)[0]
    assert got.rows.tobytes() == twin.rows.tobytes() and got.end == twin.end != 0
    assert quorvel.skew(rna, up="t", window=50)[0].rows.tobytes() != twin.rows.tobytes()
    twin, got = quorvel.dfa(dna, sizes=4)[0], quorvel.dfa(rna, sizes=4, rna=True)[0]
    assert got.bases == twin.bases and got.F.tolist() == twin.F.tolist()
    assert quorvel.dfa(rna, sizes=4)[0].bases < twin.bases


@pytest.mark.parametrize("command, options, kind", [
    ("skew", dict(up="x"), quorvel.UsageError),
    ("skew", dict(up="g", down="g"), quorvel.UsageError),
    ("skew", dict(record="three"), quorvel.UsageError),
    ("dfa", dict(order=3), quorvel.UsageError),
    ("dfa", dict(fit=(9, 8)), quorvel.UsageError),
    ("dfa", dict(min_box=2000), quorvel.UnreadableError),
    ("dfa", dict(max_box=4000), quorvel.UsageError),
])
def test_walk_failures_carry_the_cli_message(records, command, options, kind):
    args = []
    for name, value in options.items():
        value = f"{value[0]}:{value[1]}" if name == "fit" else value
        args += [f"--{name.replace('_', '-')}", value]
    code, message = cli_failure(command, records, *args)
    with pytest.raises(kind) as raised:
        getattr(quorvel, command)(records, **options)
    assert code == (2 if kind is quorvel.UsageError else 1)
    assert str(raised.value) == (f"{command}: {message}" if kind is quorvel.UsageError else message)
