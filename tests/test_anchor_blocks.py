"""The block figures of benchmarks/sections.py (tests/anchor_check.py): blocks
of lines of one kind, those aligned by hand, those left half aligned, and the
padding added to each."""

import pytest

from anchor_check import block_figures, blocks, display_width
from safe_corpus import read_source, stdlib_files


@pytest.mark.parametrize(
    "text, by_hand",
    [
        ("WIDTH  = 80\nHEIGHT = 24\n", [True]),
        ("WIDTH = 80\nHEIGHT = 24\n", [False]),  # ragged
        ("ab = 1\ncd = 2\n", [False]),  # one column by chance, single spaces
        ("x = 1\n\ny   = 2\n", []),  # a blank line ends a block
        ("x    = 1\n    y = 2\n", []),  # so does another indentation
        ("d = {\n    'a':  1,\n    'bb': 2,\n}\n", [True]),
        ("d = {\n    'a': 1,\n    'bb': 2,\n}\n", [False]),
        ("f(1)  # one\ng(2)  # two\n", [False]),  # two spaces before a comment are usual
        ("f(1)   # one\ng(2)   # two\n", [True]),
        ("x: int   = 1\nyy: str  = 2\n", [False]),  # annotations: the type's column
        ("s = 'é'   # e\nt = 'ee'  # f\n", [False, True]),  # display columns, not bytes
        ("s = '日'   # e\nt = 'ee'   # f\n", [False, True]),
        ("if x:\n    pass\n", []),
    ],
)
def test_blocks_aligned_by_hand(text, by_hand):
    assert [block.aligned_by_hand for block in blocks(text)] == by_hand


def test_display_width_counts_wide_and_combining_characters():
    assert [display_width(s) for s in ("abc", "日本", "e\u0301", "")] == [3, 4, 1, 0]


@pytest.mark.parametrize(
    "before, after, figures",
    [
        # A hand-aligned block realigned at another column: its lines count.
        ("a     = 1\nbb    = 2\n", "a  = 1\nbb = 2\n", (2, 2, 0, 0, [])),
        # Fully aligned: one padded block, no half-aligned one.
        ("a = 1\nbbbb = 2\n", "a    = 1\nbbbb = 2\n", (0, 0, 0, 0, [3])),
        # Two of three lines padded, the third left out: half aligned.
        ("a = 1\nbb = 2\ncccccccc = 3\n", "a  = 1\nbb = 2\ncccccccc = 3\n", (0, 0, 1, 3, [1])),
        # Nothing changed, nothing counted.
        ("a = 1\nbb = 2\n", "a = 1\nbb = 2\n", (0, 0, 0, 0, [])),
    ],
)
def test_block_figures(before, after, figures):
    got = block_figures(before, after)
    assert (
        got.aligned_lines,
        got.aligned_lines_changed,
        got.half_aligned_blocks,
        got.half_aligned_lines,
        got.padded_blocks,
    ) == figures


def test_blocks_on_the_standard_library_hold_what_they_claim():
    # Every block of a sample of real files: consecutive lines, and a block
    # aligned by hand has one anchor column and an extra space somewhere.
    files = [p for p in stdlib_files() if "test" not in p][::40]
    checked = 0
    for path in files:
        text = read_source(path)
        if text is None:
            continue
        for block in blocks(text):
            checked += 1
            assert block.rows == list(range(block.rows[0], block.rows[0] + len(block.rows)))
            if block.aligned_by_hand:
                assert len(set(block.columns)) == 1 and max(block.spaces) >= 2
    # (The other interpreter targets read every tenth file of the library.)
    assert checked > 20
