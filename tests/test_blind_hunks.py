"""The blind review sets of scripts/blind_hunks.py: hunks cut from a diff,
drawn by seed without repeating earlier runs, shown as A and B with the
answer kept apart, and verdicts scored against the key."""

import difflib
import importlib.util
import json
import random
import sys
from pathlib import Path

import pytest

import zorbel

SCRIPT = Path(__file__).resolve().parent.parent / "scripts" / "blind_hunks.py"
spec = importlib.util.spec_from_file_location("blind_hunks", SCRIPT)
bh = importlib.util.module_from_spec(spec)
sys.modules["blind_hunks"] = bh
spec.loader.exec_module(bh)


def command_diff(path, before, after):
    """A diff as `zorbel --diff` writes it (difflib's, popular lines junked)."""
    return "".join(
        difflib.unified_diff(
            [line + "\n" for line in before],
            [line + "\n" for line in after],
            fromfile=f"{path}\t(original)",
            tofile=f"{path}\t(aligned)",
        )
    )


def widened(lines, rows):
    """`lines` with one more space before the first `=` of each row in `rows`."""
    return [line.replace(" = ", "  = ", 1) if k in rows else line for k, line in enumerate(lines)]


# ---------------------------------------------------------------------------
# Cutting hunks

LINES = [f"name_{k} = {k}" for k in range(30)]


@pytest.mark.parametrize(
    "rows, spans",
    [
        ({10}, [(8, 14)]),  # three lines of context each side
        ({0}, [(1, 4)]),  # clipped at the start
        ({29}, [(27, 30)]),  # and at the end
        ({10, 17}, [(8, 21)]),  # six unchanged lines between: one hunk
        ({10, 18}, [(8, 14), (16, 22)]),  # seven: two hunks
        ({10, 11, 12}, [(8, 16)]),
    ],
)
def test_hunks_hold_each_change_with_three_lines_of_context(rows, spans):
    hunks = bh.changed_hunks("m.py", LINES, widened(LINES, rows))
    assert [(h.start, h.end) for h in hunks] == spans
    for hunk in hunks:
        assert hunk.original == LINES[hunk.start - 1 : hunk.end]
        assert hunk.spacing_only


def test_a_statement_and_the_mark_that_protects_it_are_one_hunk():
    rows = [f"    ({k}, 'v'),  # row {k}" for k in range(12)]
    before = ["x = 1", "", "TABLE = [", "    ('a', 1),", "    ('bb', 2),", *rows, "]", "", "y = 2"]
    after = list(before)
    after[3], after[4] = "    ('a',  1),", "    ('bb', 2),"
    after[-3] = "]  # zorbel  # fmt: skip"
    (hunk,) = bh.changed_hunks("m.py", before, after)
    assert (hunk.start, hunk.end) == (1, len(before))
    # Lines that do not tokenize are cut by distance alone.
    broken = ["(" if k == 0 else line for k, line in enumerate(LINES)]
    hunks = bh.changed_hunks("m.py", broken, widened(broken, {10, 20}))
    assert [(h.start, h.end) for h in hunks] == [(8, 14), (18, 24)]


def test_file_names_hide_the_path_in_the_corpus():
    hunk = bh.Hunk("Django-5.0.1/tests/t.py", 1, ["a = 1"], ["a  = 1"])
    assert "`t.py`" in bh.render_hunks([hunk], ["A"], file_names=True)
    assert "Django" not in bh.render_hunks([hunk], ["A"], file_names=True)
    assert "`Django-5.0.1/tests/t.py`" in bh.render_hunks([hunk], ["A"])


def test_blank_lines_at_a_hunks_edges_are_left_out():
    lines = ["", "", "a = 1", "bb = 2", "", "", "def f():", "    pass"]
    after = list(lines)
    after[2] = "a  = 1"
    (hunk,) = bh.changed_hunks("m.py", lines, after)
    assert (hunk.start, hunk.original, hunk.aligned) == (
        3,
        ["a = 1", "bb = 2"],
        ["a  = 1", "bb = 2"],
    )


def test_the_command_diff_is_applied_exactly_and_recut_on_real_code():
    # difflib junks popular lines (blank ones, closing brackets) in long
    # files, so that its hunks can delete and insert many unchanged lines:
    # the hunks are cut anew from the two texts, as small as the change.
    before = bh.read_lines(difflib.__file__)
    rows = {k for k, line in enumerate(before) if " = " in line and not line.startswith(" ")}
    rows = set(sorted(rows)[::3])
    after = widened(before, rows)
    files = bh.diff_hunks(command_diff("lib/difflib.py", before, after))
    assert list(files) == ["lib/difflib.py"]
    assert bh.apply_diff(before, files["lib/difflib.py"]) == after
    hunks = bh.changed_hunks("lib/difflib.py", before, after)
    assert sum(h.changed_lines for h in hunks) == len(rows)
    assert all(h.original == before[h.start - 1 : h.end] for h in hunks)


# ---------------------------------------------------------------------------
# Drawing


def many_hunks(count=200):
    return [bh.Hunk(f"pkg/m{k % 7}.py", k, [f"x{k} = {k}"], [f"x{k}  = {k}"]) for k in range(count)]


def test_a_seed_gives_the_same_draw_and_another_seed_another():
    hunks = many_hunks()
    first = bh.draw_hunks(hunks, 30, seed=5)
    shuffled = random.Random(0).sample(hunks, len(hunks))
    assert bh.draw_hunks(shuffled, 30, seed=5) == first  # the corpus order does not matter
    assert bh.draw_hunks(hunks, 30, seed=6) != first


def test_hunks_in_the_ledger_are_never_drawn_again():
    hunks = many_hunks(70)
    seen = set()
    for seed in range(3):
        chosen, _ = bh.draw_hunks(hunks, 30, seed, seen)
        prints = {h.fingerprint for h in chosen}
        assert not prints & seen
        seen |= prints
    assert len(seen) == 70  # the last draw took the 10 left


def test_letters_are_balanced_and_their_order_varies():
    hunks = many_hunks()
    orders = set()
    for seed in range(20):
        chosen, letters = bh.draw_hunks(hunks, 31, seed)
        assert len(chosen) == len(letters) == 31
        assert abs(letters.count("A") - letters.count("B")) == 1
        orders.add("".join(letters))
    assert len(orders) == 20


# ---------------------------------------------------------------------------
# A run over a corpus with the installed zorbel

TABLES = '''\
"""Lookup tables."""

WIDTH = 80  # columns
HEIGHT = 24  # lines
DPI = 96  # dots per inch


def area():
    """The page's area."""
    width = WIDTH
    height = HEIGHT
    return width * height


COLOURS = {
    "red": 0xFF0000,
    "green": 0x00FF00,
    "dark blue": 0x00008B,
}
'''


@pytest.fixture
def corpus(tmp_path):
    root = tmp_path / "corpus"
    for name in ("one.py", "pkg/two.py", "pkg/three.py"):
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(TABLES.replace("COLOURS", name.split("/")[-1][:-3].upper()))
    (root / "notes.txt").write_text("WIDTH = 80  # not Python\n")
    return root


def draw(corpus, out, seed, count=2):
    bh.main(
        [
            "draw",
            "--corpus",
            str(corpus),
            "--count",
            str(count),
            "--seed",
            str(seed),
            "--out",
            str(out),
            "--python",
            sys.executable,
        ]
    )
    return json.loads((out / "key.json").read_text())


def shown_versions(hunks_md):
    """{hunk number: {"A": lines, "B": lines}} read back from hunks.md."""
    shown, number, letter, lines = {}, None, None, None
    for line in hunks_md.splitlines():
        if line.startswith("## "):
            number = int(line[3:].split(".")[0])
            shown[number] = {}
        elif line in ("Version A:", "Version B:"):
            letter = line[-2]
        elif line.startswith("```") and len(line) > 3:
            lines = []
        elif line.startswith("```"):
            shown[number][letter], lines = lines, None
        elif lines is not None:
            lines.append(line)
    return shown


def test_a_run_shows_each_hunk_both_ways_and_keeps_the_answer_apart(corpus, tmp_path):
    out = tmp_path / "blind" / "run1"
    key = draw(corpus, out, seed=1)
    assert key["hunks_in_corpus"] >= 6
    hunks_md = (out / "hunks.md").read_text()
    brief = (out / "brief.md").read_text()
    for text in (hunks_md, brief):
        assert not any(
            word in text.lower() for word in ("zorbel", "original", "aligned", "key.json")
        )
    shown = shown_versions(hunks_md)
    assert sorted(shown) == [h["number"] for h in key["hunks"]] == [1, 2]
    for hunk in key["hunks"]:
        source = (corpus / hunk["path"]).read_text().split("\n")
        aligned = zorbel.align("\n".join(source)).split("\n")
        start, end = hunk["start"] - 1, hunk["end"]
        other = "B" if hunk["aligned"] == "A" else "A"
        assert shown[hunk["number"]][hunk["aligned"]] == aligned[start:end]
        assert shown[hunk["number"]][other] == source[start:end]
        assert hunk["path"] in hunks_md and not hunk["path"].startswith("/")
    seen = (tmp_path / "blind" / "seen.txt").read_text().splitlines()
    assert seen == [h["fingerprint"] for h in key["hunks"]]


def test_later_runs_draw_other_hunks_until_none_are_left(corpus, tmp_path):
    total = draw(corpus, tmp_path / "blind" / "run1", seed=1)["hunks_in_corpus"]
    drawn = []
    for k in range(total // 2 + 1):
        key = draw(corpus, tmp_path / "blind" / f"more{k}", seed=1)
        drawn += [(h["path"], h["start"]) for h in key["hunks"]]
    assert len(drawn) == len(set(drawn)) == total - 2
    with pytest.raises(SystemExit, match="already holds"):
        draw(corpus, tmp_path / "blind" / "run1", seed=2)


# ---------------------------------------------------------------------------
# Scoring

KEY = {
    "hunks": [
        {"number": 1, "aligned": "A", "path": "a.py", "tags": ["assign in function"]},
        {"number": 2, "aligned": "B", "path": "b.py", "tags": ["half-aligned"]},
        {"number": 3, "aligned": "A", "path": "c.py", "tags": ["assign in function"]},
        {"number": 4, "aligned": "B", "path": "d.py", "tags": ["key"]},
        {"number": 5, "aligned": "A", "path": "e.py", "tags": ["key"]},
    ]
}


@pytest.mark.parametrize(
    "line, verdict",
    [
        ("1: A — the table reads as one", (1, "A", "the table reads as one")),
        ("2: b - keeps the diff small", (2, "B", "keeps the diff small")),
        ("**3**: same – no difference", (3, "same", "no difference")),
        ("4. B: columns", (4, "B", "columns")),
        ("`5`: SAME", (5, "same", "")),
        ("12 : A", (12, "A", "")),
    ],
)
def test_verdict_lines_are_read_in_their_common_spellings(line, verdict):
    verdicts, unread = bh.parse_verdicts(line)
    assert unread == []
    number, *rest = verdict
    assert verdicts == {number: tuple(rest)}


def test_a_score_counts_wins_ties_and_losses_with_the_lost_reasons(tmp_path, capsys):
    run = tmp_path / "run"
    run.mkdir()
    (run / "key.json").write_text(json.dumps(KEY))
    (tmp_path / "verdicts.txt").write_text(
        "1: A — aligned table\n2: A — padding hides the change\n3: same — no matter\n"
        "4: B — columns\nSome closing remark.\n"
    )
    bh.main(["score", "--run", str(run), "--verdicts", str(tmp_path / "verdicts.txt")])
    printed = capsys.readouterr().out
    assert "zorbel better: 2" in printed
    assert "same:          1" in printed
    assert "zorbel worse:  1" in printed
    assert "2 (b.py; half-aligned): padding hides the change" in printed
    assert "assign in function           1       1       0" in printed
    assert "half-aligned                 0       0       1" in printed
    assert "key                          1       0       0" in printed
    assert "no verdict:    1 (5)" in printed
    assert "lines not read as verdicts: 1" in printed


def test_a_panel_is_scored_reviewer_by_reviewer_then_by_majority(tmp_path, capsys):
    run = tmp_path / "run"
    run.mkdir()
    key = {"hunks": [{"number": n, "aligned": "A", "path": "a.py", "tags": []} for n in (1, 2, 3)]}
    (run / "key.json").write_text(json.dumps(key))
    panel = ["1: A — x\n2: B — y\n3: A — z\n", "1: A — x\n2: B — y\n3: B — w\n",
             "1: B — x\n2: same — y\n3: same — v\n"]
    files = []
    for k, text in enumerate(panel):
        files.append(tmp_path / f"v{k}.txt")
        files[-1].write_text(text)
    bh.main(["score", "--run", str(run), "--verdicts", *map(str, files)])
    printed = capsys.readouterr().out
    *_, together = printed.split("== majority of 3 reviewers")
    # Hunk 1: two of three for the aligned version; hunk 2: two against;
    # hunk 3: one vote each, a tie.
    assert "zorbel better: 1" in together
    assert "same:          1" in together
    assert "zorbel worse:  1" in together
    assert printed.count("hunks: 3") == 4


# ---------------------------------------------------------------------------
# Tags: what a hunk changed


@pytest.mark.parametrize(
    "before, after, tags",
    [
        (
            "def f():\n    a = 1\n    bb = 2\n",
            "def f():\n    a  = 1\n    bb = 2\n",
            ["assign in function"],
        ),
        ("class C:\n    a = 1\n    bb = 2\n", "class C:\n    a  = 1\n    bb = 2\n", ["assign"]),
        ("A = 1\nBB = 2\n", "A  = 1\nBB = 2\n", ["assign"]),
        ("A     = 1\nBB    = 2\n", "A  = 1\nBB = 2\n", ["assign", "hand-aligned"]),
        (
            "d = {\n    'a': 1,\n    'bb': 2,\n}\n",
            "d = {\n    'a':  1,\n    'bb': 2,\n}\n",
            ["key"],
        ),
        ("f(1)  # x\ng(22)  # y\n", "f(1)   # x\ng(22)  # y\n", ["comment"]),
        ("f(a, b=1)\n", "f(a,  b=1)\n", ["other"]),
        # Two of three lines padded, the third left at its own column.
        (
            "a = 1\nbb = 2\ncccccccc = 3\n",
            "a  = 1\nbb = 2\ncccccccc = 3\n",
            ["assign", "half-aligned"],
        ),
    ],
)
def test_tags_name_the_kind_of_lines_changed(before, after, tags):
    old, new = before.splitlines(), after.splitlines()
    (hunk,) = bh.changed_hunks("m.py", old, new)
    assert bh.hunk_tags(hunk, old, new) == tags


def test_a_long_hunk_shows_its_first_lines_in_both_versions():
    lines = [f"k{n} = {n}" for n in range(100)]
    hunk = bh.Hunk("t.py", 1, lines, [line.replace(" =", "  =") for line in lines])
    page = bh.render_hunks([hunk], ["B"], max_lines=60)
    shown = shown_versions(page)[1]
    assert shown["A"] == lines[:60] and shown["B"] == hunk.aligned[:60]
    assert "lines 1-100, the first 60 shown" in page
    assert page.count("(40 more lines not shown.)") == 2
    assert shown_versions(bh.render_hunks([hunk], ["B"]))[1]["B"] == hunk.aligned
