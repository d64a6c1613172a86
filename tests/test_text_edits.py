"""Whole-line edits between a document and its aligned text."""
from __future__ import annotations

import pytest
from hypothesis import given, settings, strategies as st

import zorbel
from safe_corpus import read_source, stdlib_files
from zorbel import text_edits
from zorbel.text_edits import LineEdit, apply_line_edits, line_edits, split_lines


@pytest.mark.parametrize(
    "text, lines",
    [
        ("", []),
        ("a", ["a"]),
        ("a\n", ["a\n"]),
        ("a\r\nb\rc\nd", ["a\r\n", "b\r", "c\n", "d"]),
        ("\n\n", ["\n", "\n"]),
        # Form feed, vertical tab and Unicode separators stay inside a line.
        ("a\x0cb\x0b\u2028\x85c\n", ["a\x0cb\x0b\u2028\x85c\n"]),
    ],
)
def test_lines_end_only_at_cr_and_lf(text, lines):
    assert split_lines(text) == lines


@pytest.mark.parametrize(
    "old, new, edits",
    [
        ("a\nb\n", "a\nb\n", []),
        ("a\nb\nc\n", "a\nB\nc\n", [LineEdit(1, 2, "B\n")]),
        ("a\nb\nc\nd\n", "A\nb\nc\nD\n", [LineEdit(0, 1, "A\n"), LineEdit(3, 4, "D\n")]),
        ("a\nb\n", "a\n#\nb\n#\n", [LineEdit(1, 1, "#\n"), LineEdit(2, 2, "#\n")]),
        ("a\nb", "a\nb\n", [LineEdit(1, 2, "b\n")]),
        ("a\r\nb\r\n", "a\r\nB\r\n", [LineEdit(1, 2, "B\r\n")]),
        ("", "a\n", [LineEdit(0, 0, "a\n")]),
        ("a\n", "", [LineEdit(0, 1, "")]),
    ],
)
def test_edits_replace_only_the_lines_that_differ(old, new, edits):
    assert line_edits(old, new) == edits
    assert apply_line_edits(old, edits) == new


def test_edits_over_the_standard_library_cover_exactly_the_changed_lines():
    """Aligning keeps the number of lines without fences: each edit must then
    replace a run of changed lines and nothing else; with fences, applying the
    edits must still give the aligned text."""
    checked = 0
    for path in stdlib_files()[::3]:
        text = read_source(path)
        if text is None:
            continue
        for fences in (False, True):
            try:
                aligned = zorbel.align(text, fences=fences)
            except UnicodeDecodeError:
                continue
            edits = line_edits(text, aligned)
            assert apply_line_edits(text, edits) == aligned, path
            old_lines, new_lines = split_lines(text), split_lines(aligned)
            if not fences and len(old_lines) == len(new_lines):
                changed = {i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b}
                covered = {i for edit in edits for i in range(edit.start, edit.end)}
                assert covered == changed, path
                checked += 1
    assert checked > 100


def _well_formed(edits, old):
    """Sorted, not overlapping, within the old text, each a real change."""
    lines = split_lines(old)
    done = 0
    for edit in edits:
        assert done <= edit.start <= edit.end <= len(lines)
        assert "".join(lines[edit.start : edit.end]) != edit.text
        done = edit.end


TEXT = st.text(alphabet="ab \t\r\n", max_size=60)


@settings(max_examples=400, deadline=None)
@given(TEXT, TEXT)
def test_edits_turn_any_text_into_any_other(old, new):
    edits = line_edits(old, new)
    _well_formed(edits, old)
    assert apply_line_edits(old, edits) == new


def test_texts_too_far_apart_get_one_edit_for_their_differing_middle(monkeypatch):
    monkeypatch.setattr(text_edits, "_MAX_DIFFERENCES", 3)
    old = "keep\n" + "".join(f"{i}\n" for i in range(20)) + "end\n"
    new = "keep\n" + "".join(f"{i}\n" for i in range(20, 0, -1)) + "end\n"
    assert line_edits(old, new) == [LineEdit(1, 21, new[5:-4])]
