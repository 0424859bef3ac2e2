"""quorvel.signature and quorvel.distance against 'quorvel-cli signature' and
'quorvel-cli distance'."""
import math
import warnings

import pytest

import quorvel
from conftest import ctrl_c_delay, random_bases


@pytest.fixture
def genome(tmp_path):
    path = tmp_path / "genome.fa"
    path.write_text(f">one\n{random_bases(6000, 5)}NN{'gc' * 300}\n>two\n{random_bases(2500, 6)}\n")
    return path


def same(value, want):
    if want is None:
        return math.isnan(value)
    return value == pytest.approx(want, rel=1e-12, abs=1e-12)


@pytest.mark.parametrize("options", [
    dict(),
    dict(per_record=True),
    dict(window=1000, step=400),
    dict(window=900, per_record=True, threads=3),
])
def test_signature_matches_the_command_line(cli, genome, options):
    args = []
    for name, value in options.items():
        args += [f"--{name.replace('_', '-')}"] if value is True else [f"--{name}", value]
    expected = cli("signature", genome, *args)
    with warnings.catch_warnings(record=True):
        results = quorvel.signature(genome, **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        assert result.file == want["file"]
        for name in ("record", "index"):
            assert getattr(result, name) == want.get(name, "" if name == "record" else 0)
        for name in ("length", "bases", "gc", "rho"):
            assert getattr(result, name) == want[name], name
        if "window" not in options:
            assert len(result.rows) == 0
            continue
        for name in ("window", "step", "delta_mean_x1000", "delta_sd_x1000"):
            assert same(getattr(result, name), want[name]), name
        assert len(result.rows) == len(want["windows"])
        for row, window in zip(result.rows, want["windows"]):
            assert row["record"].decode() == window["record"]
            for name in ("index", "start", "end", "bases", "gc", "delta_x1000", "atypical"):
                assert same(row[name].item(), window[name]), name
            assert {pair: row[f"rho_{pair}"].item() for pair in window["rho"]} == window["rho"]


def test_signature_of_memory_warns_of_short_records_and_checks_options(genome, tmp_path):
    genome.write_text(genome.read_text() + ">tiny\nacgtacgt\n")
    with pytest.warns(quorvel.QuorvelWarning, match="tiny is shorter than the window of 1000"):
        from_memory = quorvel.signature(sequence=genome.read_text(), window=1000, per_record=True)
    assert [r.file for r in from_memory] == ["<sequence>"] * 3
    assert from_memory[2].too_short == ["tiny"] and len(from_memory[2].rows) == 0
    with warnings.catch_warnings(record=True):
        from_file = quorvel.signature(genome, window=1000, per_record=True)
    assert [r.rows.tobytes() for r in from_memory] == [r.rows.tobytes() for r in from_file]
    picture = tmp_path / "islands.png"
    with warnings.catch_warnings(record=True):
        quorvel.signature(genome, window=500, picture=picture)
    assert picture.read_bytes()[:4] == b"\x89PNG"
    for options, says in [(dict(step=10), "--step goes with --window"),
                          (dict(picture=picture), "it needs --window"),
                          (dict(window=0), "--window takes a whole number")]:
        with pytest.raises(quorvel.UsageError, match=says):
            quorvel.signature(genome, **options)
    with pytest.raises(quorvel.NotSequenceFileError):
        quorvel.signature(sequence=b"\x00\x01 not a sequence \xff")


@pytest.fixture
def genomes(tmp_path):
    paths = []
    for i, seed in enumerate((7, 8, 9)):
        path = tmp_path / f"g{i}.fa"
        path.write_text(f">g{i} part\n{random_bases(3000 + 500 * i, seed)}\n")
        paths.append(path)
    return paths


@pytest.mark.parametrize("options", [
    dict(),
    dict(method="delta"),
    dict(method="cv", k=5),
    dict(method="d2star", k=6, order=1),
    dict(method="d2s"),
    dict(method="jaccard", k=13, threads=2),
])
def test_distance_matches_the_command_line(cli, genomes, tmp_path, options):
    args = []
    for name, value in options.items():
        args += [f"-{name}" if name == "k" else f"--{name}", value]
    tree = tmp_path / "tree.nwk"
    (want,) = cli("distance", *genomes, *args, "--tree", tree)
    result = quorvel.distance(genomes, **options)
    assert result.method == want["method"] and result.names == want["names"]
    assert result.k == want.get("k") and result.order == want.get("order")
    assert result.scale == want.get("scale", 1)
    assert result.matrix.shape == (3, 3) and result.matrix.tolist() == want["matrix"]
    assert result.tree() + "\n" == tree.read_text()
    assert [(a.decode(), b.decode(), d) for a, b, d in result.rows.tolist()] == [
        (want["names"][i], want["names"][j], want["matrix"][i][j])
        for i in range(3) for j in range(i + 1, 3)]


def test_distance_of_records_in_memory_threads_and_failures(genomes, tmp_path):
    text = "".join(path.read_text() for path in genomes)
    one = quorvel.distance(sequence=text, per_record=True, method="d2s", threads=1)
    many = quorvel.distance(sequence=text, per_record=True, method="d2s", threads=4)
    assert one.names == ["g0", "g1", "g2"]
    assert one.matrix.tobytes() == many.matrix.tobytes()
    assert one.matrix.tolist() == quorvel.distance(genomes, method="d2s").matrix.tolist()
    picture = tmp_path / "matrix.svg"
    quorvel.distance(genomes, picture=picture)
    assert b"<svg" in picture.read_bytes()
    for options, says in [(dict(path=genomes[0]), "compares at least two inputs"),
                          (dict(path=genomes, method="euclid"), "--method takes delta"),
                          (dict(path=genomes, method="cv", k=13), ""),
                          (dict(path=genomes, k=-1), "-k K takes a whole number")]:
        with pytest.raises(quorvel.UsageError, match=says):
            quorvel.distance(**options)
    with pytest.raises(quorvel.UnreadableError, match="compares at least two inputs; 1 was read"):
        quorvel.distance(genomes[0], per_record=True)
    with pytest.raises(quorvel.UnreadableError, match="missing.fa"):
        quorvel.distance([genomes[0], tmp_path / "missing.fa"])


def test_ctrl_c_stops_the_distance_matrix_within_a_second():
    # 2,000 records of 200 bases are read in a moment; their 2 million pairs of composition
    # vectors of 4,096 words take seconds on one thread.
    bases = random_bases(400_000, 8)
    text = "".join(f">r{i}\n{bases[i * 200:(i + 1) * 200]}\n" for i in range(2000))
    delay = ctrl_c_delay(lambda: quorvel.distance(sequence=text, per_record=True, method="cv",
                                                  k=6, threads=1), after=0.5)
    assert delay < 1.0, f"stopped {delay:.2f} s after Ctrl-C"
