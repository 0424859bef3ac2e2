"""quorvel.profile against 'quorvel-cli profile'."""
import math
import os
import random
import subprocess

import pytest

import quorvel
from conftest import CLI, cli_failure, ctrl_c_delay


@pytest.fixture(scope="module")
def reads(tmp_path_factory):
    """Reads of 100 bases at 30x over a random 20 kb genome, one base in 200 miscalled."""
    path = tmp_path_factory.mktemp("profile") / "reads.fa"
    generator = random.Random(11)
    genome = "".join(generator.choice("acgt") for _ in range(20000))
    with open(path, "w") as out:
        for i in range(6000):
            start = generator.randrange(len(genome) - 100)
            read = [generator.choice("acgt") if generator.random() < 0.005 else base
                    for base in genome[start:start + 100]]
            out.write(f">r{i}\n{''.join(read)}\n")
    return path


@pytest.mark.parametrize("options", [dict(), dict(k=17, ploidy=1, fit_max=60, threads=2)])
def test_profile_matches_the_command_line(cli, reads, options):
    args = []
    for name, value in options.items():
        args += [f"-{name}" if name == "k" else f"--{name.replace('_', '-')}", value]
    (want,) = cli("profile", reads, *args)
    result = quorvel.profile(reads, **options)
    for name, value in want.items():
        assert getattr(result, name) == value, name
    if options.get("ploidy") == 1:
        assert result.heterozygosity_percent is None and "heterozygosity_percent" not in want
    assert result.rows["count"].tolist() == list(range(1, result.fitted_counts + 1))
    histogram = dict(quorvel.kmers(reads, k=result.k, canonical=True)[0].histogram.tolist())
    assert result.rows["kmers"].tolist() == [histogram.get(c, 0) for c in result.rows["count"]]
    parts = ["errors", "peak1", "peak2", "peak3", "peak4"]
    assert sum(result.rows[part] for part in parts) == pytest.approx(result.rows["model"])


def test_profile_of_a_histogram_and_of_memory(reads, tmp_path):
    whole = quorvel.profile(reads, k=19)
    spectrum = quorvel.kmers(reads, k=19, canonical=True)[0]
    for given in (quorvel.profile(histogram=spectrum),
                  quorvel.profile(histogram=spectrum.histogram.tolist(), k=19),
                  quorvel.profile(sequence=reads.read_bytes(), k=19)):
        assert given.k == 19 and given.rows.tobytes() == whole.rows.tobytes()
        assert given.haploid_length == whole.haploid_length
    picture = tmp_path / "profile.png"
    quorvel.profile(histogram=spectrum, picture=picture)
    assert picture.read_bytes()[:4] == b"\x89PNG"


def test_profile_failures(reads):
    spectrum = quorvel.kmers(reads, k=15, canonical=True)[0]
    for options, says in [
        (dict(histogram=spectrum, k=21), "-k 21 differs from the k = 15 of the histogram"),
        (dict(histogram=quorvel.kmers(reads, k=15)[0]), "its strands were counted apart"),
        (dict(histogram=quorvel.kmers(reads, k=15, step=2, canonical=True)[0]),
         "counted every 2 bases"),
        (dict(path=reads, ploidy=3), "--ploidy must be 1 or 2"),
        (dict(path=reads, k=32), "-k K must be 1 to 31"),
    ]:
        with pytest.raises(quorvel.UsageError, match=says):
            quorvel.profile(**options)
    with pytest.raises(quorvel.UnreadableError, match="no genome profile"):
        quorvel.profile(sequence=">one\nacgtacgtacgtacgtacgtaaacccgggttt\n")


def test_profile_of_a_histogram_file_as_the_command_line_reads_it(cli, reads, tmp_path):
    """kmers' TSV and JSON histograms and bare "c n" lines, by path or histogram=, give the
    command line's profile; a file it refuses fails with its message."""
    files = {}
    for form in ("tsv", "json"):
        files[form] = tmp_path / f"histogram.{form}"
        subprocess.run([CLI, "kmers", str(reads), "-k", "19", "--canonical", "--histogram",
                        "--format", form, "-o", str(files[form])], check=True)
    bins = quorvel.kmers(reads, k=19, canonical=True)[0].histogram.tolist()
    files["bare"] = tmp_path / "histogram.txt"
    files["bare"].write_text("".join(f"{c} {n}\n" for c, n in bins))
    (want,) = cli("profile", files["tsv"], "-k", "19")
    for path, options in [(files["tsv"], dict(k=19)), (files["json"], {}),
                          (str(files["bare"]), dict(k=19))]:
        for result in (quorvel.profile(path, **options), quorvel.profile(histogram=path, **options)):
            assert result.file == os.fsdecode(path) and result.k == 19
            for name, value in want.items():
                if name != "file":
                    assert getattr(result, name) == value, name

    apart = tmp_path / "apart.json"
    apart.write_text(files["json"].read_text().replace('"canonical": true', '"canonical": false'))
    stepped = tmp_path / "stepped.json"
    stepped.write_text(files["json"].read_text().replace('"step": 1', '"step": 2'))
    broken = tmp_path / "broken.txt"
    broken.write_text("1 100\n2 50\n3 x\n")
    for path, args, kind in [(apart, [], quorvel.UnreadableError),
                             (stepped, [], quorvel.UnreadableError),
                             (broken, [], quorvel.UnreadableError),
                             (tmp_path / "missing.tsv", [], quorvel.UnreadableError),
                             (files["json"], ["-k", "21"], quorvel.UsageError)]:
        code, message = cli_failure("profile", path, *args)
        with pytest.raises(kind) as raised:
            quorvel.profile(histogram=path, k=21 if args else None)
        assert str(raised.value).endswith(message) and code == (2 if args else 1)


def test_ctrl_c_stops_the_profile_fit_within_a_second():
    # One word seen 300,000 times makes every evaluation of the model run over that many
    # counts: the fit takes many seconds.
    bins = [(c, int(2e6 * 0.5 ** c) + 1) for c in range(1, 25)]
    bins += [(c, int(1e5 * math.exp(-((c - 60) / 12) ** 2 / 2)) + 1) for c in range(25, 200)]
    bins.append((300_000, 1))
    delay = ctrl_c_delay(lambda: quorvel.profile(histogram=bins, k=21, ploidy=1,
                                                 fit_max=2**31 - 1), after=0.5)
    assert delay < 1.0, f"stopped {delay:.2f} s after Ctrl-C"
