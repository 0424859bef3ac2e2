"""quorvel.concord against 'quorvel-cli concord'."""
import pytest

import quorvel


@pytest.fixture
def books(tmp_path):
    one = tmp_path / "one.txt"
    one.write_text("Call me Ishmael. The whale swam.\nA white whale, a grey Whale;\n"
                   "whales are not the whale here. Colour and color.\n")
    two = tmp_path / "two.txt"
    two.write_text("No whale in the first line\nbut the whale comes back, the WHALE again.\n")
    return one, two


@pytest.mark.parametrize("options", [
    dict(node="whale"),
    dict(node="Whale", width=8, sort="1L,1R", max=4),
    dict(node="whale", fold=False, max=2),
    dict(pattern=r"\bcolou?r\b", width=0),
])
def test_concord_matches_the_command_line(cli, books, options):
    args = []
    for name, value in options.items():
        args += ["--no-fold"] if name == "fold" else [f"--{name}", value]
    (want,) = cli("concord", *books, *args)
    result = quorvel.concord(list(books), **options)
    assert [dict(zip(row.dtype.names, row.tolist())) for row in result.rows] == want["lines"]


def test_concord_of_memory_and_failures(books):
    found = quorvel.concord(text=books[1].read_text(), node="whale")
    assert found.files == ["<text>"] and found.rows["line"].tolist() == [1, 2, 2]
    assert found.rows["match"].tolist() == ["whale", "whale", "WHALE"]
    for options, says in [(dict(), "expects --node WORD or --pattern"),
                          (dict(node="a", pattern="b"), "one of them"),
                          (dict(node="whale", sort="1X"), "--sort takes places"),
                          (dict(pattern="(unclosed"), "--pattern"),
                          (dict(node="whale", width=10001), "--width")]:
        with pytest.raises(quorvel.UsageError, match=says):
            quorvel.concord(books[0], **options)
    # In file order, a text after the last line wanted is never opened.
    missing = books[0].parent / "missing.txt"
    assert len(quorvel.concord([books[0], missing], node="whale", max=2).rows) == 2
    with pytest.raises(quorvel.UnreadableError, match="missing.txt: "):
        quorvel.concord([books[0], missing], node="whale", sort="1R", max=2)
