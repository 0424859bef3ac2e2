"""quorvel.vocab against 'quorvel-cli vocab' on the same texts."""
import subprocess
import warnings

import pytest

import quorvel
from conftest import CLI, cli_failure

TEXT = ("The cat and the dog. The cat sat on the mat, and the dog did not!\n"
        "Café café Straße STRASSE l'amour don't 42 state-of-the-art\n\n"
        "Une phrase. Another one, the cat again.\n")


@pytest.fixture
def book(tmp_path):
    path = tmp_path / "book.txt"
    path.write_text(TEXT * 30 + "the end\n")
    return path


@pytest.mark.parametrize("options, args", [
    (dict(), []),
    (dict(stop_words="en", top=4), ["--stop-words", "en", "--top", "4"]),
    (dict(numbers=True, fold=False, min_count=2), ["--numbers", "--no-fold", "--min-count", "2"]),
    (dict(ngram=2, zipf_ranks=5), ["--ngram", "2", "--zipf-ranks", "5"]),
    (dict(ngram=3, across_sentences=True, encoding="latin1"),
     ["--ngram", "3", "--across-sentences", "--encoding", "latin1"]),
])
def test_matches_the_command_line(cli, book, options, args):
    [want] = cli("vocab", book, *args)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", quorvel.QuorvelWarning)
        [result] = quorvel.vocab(book, **options)
    unit = "ngram" if options.get("ngram", 1) > 1 else "word"
    assert [(r["rank"], r[unit], r["count"]) for r in want["rows"]] == \
        [(int(r), w, int(c)) for r, w, c in zip(result.rows["rank"], result.rows[unit],
                                                   result.rows["count"])]
    assert result.rows["frequency"] == pytest.approx([r["frequency"] for r in want["rows"]],
                                                     rel=1e-5)
    for name, value in want["totals"].items():
        assert getattr(result, name) == pytest.approx(value, rel=1e-5), name
    assert result.zipf_ranks == want["zipf"]["ranks"]
    for name in ("s", "s_stderr", "ols_slope"):
        assert getattr(result, "zipf_" + name) == pytest.approx(want["zipf"][name], rel=1e-5)
    assert result.heaps_points.tolist() == [(p["tokens"], p["types"])
                                            for p in want["heaps"]["points"]]
    assert result.heaps_beta == pytest.approx(want["heaps"]["beta"], rel=1e-5)


def test_the_fit_of_the_law_is_the_command_line_s(cli, book):
    [want] = cli("vocab", book, "--fit", "--bootstrap", "4", "--seed", "9")
    [result] = quorvel.vocab(book, fit=True, bootstrap=4, seed=9, threads=2)
    assert result.fit == want["fit"] and result.fit["bootstrap"] == 4
    assert quorvel.vocab(book)[0].fit is None
    assert quorvel.vocab(text="one word", fit=True)[0].fit is None  # Too few counts to fit.


def test_memory_text_stop_word_lists_and_threads(book):
    [from_file] = quorvel.vocab(book, stop_words=["the", "and"], threads=1)
    [from_memory] = quorvel.vocab(text=book.read_text(), stop_words=["THE", "and"], threads=6)
    assert from_memory.file == "<text>"
    assert from_memory.rows.tolist() == from_file.rows.tolist()
    assert "the" not in from_file.rows["word"] and from_file.stopped > 0


def test_ill_formed_bytes_warn_as_the_command_line_does(tmp_path):
    path = tmp_path / "bad.txt"
    path.write_bytes(b"caf\xff and \xfe more\n")
    done = subprocess.run([CLI, "vocab", str(path)], capture_output=True)
    cli_warning = done.stderr.decode().strip().split("warning: ", 1)[1]
    with pytest.warns(quorvel.QuorvelWarning) as caught:
        quorvel.vocab(path)
    assert [str(w.message) for w in caught] == [cli_warning]


@pytest.mark.parametrize("options, args, kind", [
    (dict(encoding="no-such-code"), ["--encoding", "no-such-code"], quorvel.UsageError),
    (dict(top=3, all=True), ["--top", "3", "--all"], quorvel.UsageError),
    (dict(ngram=6), ["--ngram", "6"], quorvel.UsageError),
    (dict(seed=3), ["--seed", "3"], quorvel.UsageError),
    (dict(fit=True, bootstrap=-1), ["--fit", "--bootstrap", "-1"], quorvel.UsageError),
    (dict(stop_words="./missing-list"), ["--stop-words", "./missing-list"],
     quorvel.UnreadableError),
])
def test_failures_carry_the_cli_message(book, options, args, kind):
    code, message = cli_failure("vocab", book, *args)
    with pytest.raises(kind) as raised:
        quorvel.vocab(book, **options)
    assert str(raised.value) == (f"vocab: {message}" if kind is quorvel.UsageError else message)
