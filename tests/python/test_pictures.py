"""picture= draws what --picture draws, through the same renderers."""
import subprocess

import pytest

import quorvel
from conftest import CLI, SAMPLE_DNA, SAMPLE_TXT, cli_failure, random_bases



@pytest.fixture
def genome(tmp_path):
    path = tmp_path / "genome.fa"
    path.write_text(f">chr\n{random_bases(40000, 8)}\n")
    return path


@pytest.mark.parametrize("command, source, options, args", [
    ("table", "sample", dict(length=4), ["--length", "4"]),
    ("walk", "sample", dict(zoom=[(100, 900)]), ["--zoom", "100:900"]),
    ("kmers", "genome", dict(k=3, top=10), ["-k", "3", "--top", "10"]),
    ("kmers", "genome", dict(k=6, histogram=True), ["-k", "6", "--histogram"]),
    ("skew", "genome", dict(window=2000), ["--window", "2000"]),
    ("dfa", "genome", dict(sizes=8), ["--sizes", "8"]),
    ("vocab", "text", dict(), []),
    ("vocab", "text", dict(fit=True), ["--fit"]),
    ("words", "text", dict(), []),
    ("words", "text", dict(view="graph"), ["--view", "graph"]),
], ids=lambda v: v if isinstance(v, str) else None)
def test_pictures_are_the_command_lines(tmp_path, genome, command, source, options, args):
    path = {"sample": SAMPLE_DNA, "genome": str(genome), "text": SAMPLE_TXT}[source]
    for extension in (".png", ".svg"):
        theirs, ours = tmp_path / f"cli{extension}", tmp_path / f"module{extension}"
        subprocess.run([CLI, command, path, *map(str, args), "--picture", str(theirs)],
                       check=True, capture_output=True)
        getattr(quorvel, command)(path, picture=ours, **options)
        assert ours.read_bytes() == theirs.read_bytes(), extension


def test_picture_refusals(genome, tmp_path):
    for picture in (tmp_path / "top.bmp", genome):
        code, message = cli_failure("kmers", genome, "--picture", picture)
        with pytest.raises(quorvel.UsageError) as raised:
            quorvel.kmers(genome, picture=picture)
        assert code == 2 and str(raised.value) == "kmers: " + message
    with pytest.raises(quorvel.UnreadableError):
        quorvel.skew(genome, picture=tmp_path / "no-such-folder" / "skew.png")
