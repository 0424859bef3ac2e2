"""quorvel.table, walk and words against 'quorvel-cli table', 'walk' and 'words'."""
import subprocess

import pytest

import quorvel
from conftest import CLI, SAMPLE_DNA, SAMPLE_TXT, cli_failure, random_bases



@pytest.fixture
def records(tmp_path):
    path = tmp_path / "three.fa"
    path.write_text(f">r1 first\n{random_bases(3000, 5)}NNxx\n>r2\n{random_bases(700, 6)}\n"
                    f">r3\n{random_bases(20, 7)}\n")
    return path


@pytest.mark.parametrize("source, options", [
    ("sample", dict()),
    ("sample", dict(length=6)),
    ("records", dict(length=4)),
    ("records", dict(length=5, record="r2")),
    ("records", dict(record=3)),
])
def test_table_matches_the_command_line(cli, records, source, options):
    path = SAMPLE_DNA if source == "sample" else records
    args = [a for name, value in options.items() for a in (f"--{name}", value)]
    expected = cli("table", path, *args, "--quiet")
    results = quorvel.table(path, **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        assert (result.file, result.record, result.index, result.length) == \
            (want["file"], want["record"], want["index"], want["length"])
        assert [(int(r), w.decode(), int(c)) for r, w, c in result.rows.tolist()] == \
            [(r["rank"], r["word"], r["count"]) for r in want["rows"]]


@pytest.mark.parametrize("source, options", [
    ("sample", dict()),
    ("sample", dict(up="ga", zoom=[(1, 400), (1000, 1100)])),
    ("records", dict(up="", zoom=[(5, 5)])),
    ("records", dict(record="r1", zoom=[(2000, 9999)])),
])
def test_walk_matches_the_command_line(cli, records, source, options):
    path = SAMPLE_DNA if source == "sample" else records
    args = []
    if "up" in options:
        args += ["--up", options["up"]]
    for first, last in options.get("zoom", []):
        args += ["--zoom", f"{first}:{last}"]
    if "record" in options:
        args += ["--record", options["record"]]
    expected = cli("walk", path, *args, "--quiet")
    results = quorvel.walk(path, **options)
    assert len(results) == len(expected)
    for result, want in zip(results, expected):
        assert (result.file, result.record, result.index, result.up) == \
            (want["file"], want["record"], want["index"], want["up"])
        assert len(result.walks) == len(want["walks"])
        for walk, expected_walk in zip(result.walks, want["walks"]):
            for name, value in expected_walk.items():
                got = getattr(walk, name)
                assert (got.tolist() if name == "points" else got) == value, name
            assert walk.levels.tolist() == [walk.base + p for p in expected_walk["points"]]
        assert len(result.rows) == sum(len(w["points"]) for w in want["walks"])


def test_words_match_the_command_line(cli, tmp_path):
    other = tmp_path / "other.txt"
    other.write_text('"Hello," she said. Hello again; hello, "world". A verylongwordofmorethantwentyletters\n')
    expected = cli("words", SAMPLE_TXT, other)
    results = quorvel.words([SAMPLE_TXT, other])
    assert [r.file for r in results] == [w["file"] for w in expected]
    for result, want in zip(results, expected):
        assert [(int(r), w.decode(), int(c)) for r, w, c in result.rows.tolist()] == \
            [(r["rank"], r["word"], r["count"]) for r in want["rows"]]


def test_memory_inputs_threads_and_skip_warnings(records):
    with pytest.warns(quorvel.QuorvelWarning) as caught:
        from_memory = quorvel.table(sequence=records.read_text(), length=4, threads=1)
    done = subprocess.run([CLI, "table", str(records)], capture_output=True, text=True)
    assert [str(w.message) for w in caught] == \
        [line.split("warning: ", 1)[1] for line in done.stderr.splitlines()]
    with pytest.warns(quorvel.QuorvelWarning):
        from_file = quorvel.table(records, length=4, threads=5)
    assert [r.file for r in from_memory] == ["<sequence>"] * 3
    assert [r.rows.tolist() for r in from_memory] == [r.rows.tolist() for r in from_file]
    with open(SAMPLE_TXT, "rb") as text:
        assert quorvel.words(text=text.read())[0].rows.tolist() == \
            quorvel.words(SAMPLE_TXT, threads=3)[0].rows.tolist()


def test_a_record_without_a_sequence_among_others_is_left_out_as_on_the_command_line(tmp_path):
    path = tmp_path / "hollow.fa"
    path.write_text(f">full\n{random_bases(200, 8)}\n>hollow\n>more\n{random_bases(90, 9)}\n")
    for command in ("table", "walk"):
        with pytest.warns(quorvel.QuorvelWarning) as caught:
            results = getattr(quorvel, command)(path)
        done = subprocess.run([CLI, command, str(path)], capture_output=True, text=True)
        assert done.returncode == 0
        assert [str(w.message) for w in caught] == \
            [line.split("warning: ", 1)[1] for line in done.stderr.splitlines()]
        assert [str(w.message) for w in caught] == \
            ["hollow: the sequence section is empty; the record is left out"]
        assert [r.record for r in results] == ["full", "more"]


@pytest.mark.parametrize("command, options, args, kind", [
    ("table", dict(length=7), ["--length", "7"], quorvel.UsageError),
    ("table", dict(record="r9"), ["--record", "r9"], quorvel.UsageError),
    ("walk", dict(up="x"), ["--up", "x"], quorvel.UsageError),
    ("walk", dict(zoom=[(0, 5)]), ["--zoom", "0:5"], quorvel.UsageError),
    ("walk", dict(threads=0), ["--threads", "0"], quorvel.UsageError),
    ("words", dict(view="graph"), ["--view", "graph"], quorvel.UsageError),
    ("words", dict(picture="w.png", view="pie"), ["--picture", "w.png", "--view", "pie"],
     quorvel.UsageError),
])
def test_failures_carry_the_cli_message(records, command, options, args, kind):
    code, message = cli_failure(command, records, *args)
    with pytest.raises(kind) as raised:
        getattr(quorvel, command)(records, **options)
    assert code == 2 and str(raised.value) == f"{command}: {message}"


def test_unreadable_and_empty_inputs(tmp_path):
    empty = tmp_path / "empty.gb"
    empty.write_text("LOCUS       EMPTY\nORIGIN\n//\n")
    prose = tmp_path / "prose.txt"
    prose.write_text("Hello, world: not DNA at all!\n")
    nothing = tmp_path / "nothing.fa"
    nothing.write_bytes(b"")
    for command, path, kind in [("table", tmp_path / "missing.dna", quorvel.UnreadableError),
                                ("walk", prose, quorvel.NotSequenceFileError),
                                ("table", empty, quorvel.NotSequenceFileError),
                                ("walk", nothing, quorvel.NotSequenceFileError),
                                ("words", tmp_path, quorvel.UnreadableError)]:
        code, message = cli_failure(command, path)
        with pytest.raises(kind) as raised:
            getattr(quorvel, command)(path)
        assert code == 1 and str(raised.value) == message, command
