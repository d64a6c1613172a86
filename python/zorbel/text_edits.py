"""The smallest set of whole-line edits that turns one text into another.

An editor applies edits to the text it holds, so an edit that replaces only
the lines that changed keeps the cursor, the marks and the undo history of
every other line.  Lines end at "\\r\\n", "\\r" or "\\n", as an editor counts
them; a form feed or another Unicode line separator inside a line does not
end it.

Each edit replaces the old lines ``[start, end)`` by ``text`` (whole lines,
with their line endings); the edits are sorted, do not overlap and refer to
the old text, as editors expect.
"""
from __future__ import annotations

import difflib
import re
from typing import List, NamedTuple

_LINE = re.compile(r"[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+\Z")


class LineEdit(NamedTuple):
    start: int  # first old line replaced, 0-based
    end: int  # one past the last old line replaced
    text: str  # the new lines, line endings included


def split_lines(text: str) -> List[str]:
    """The lines of `text`, each with its line ending; "" has no lines."""
    return _LINE.findall(text)


def line_edits(old: str, new: str) -> List[LineEdit]:
    """Whole-line edits that turn `old` into `new`; none when they are equal."""
    if old == new:
        return []
    old_lines = split_lines(old)
    new_lines = split_lines(new)
    # Lines common to both ends are most of an aligned file: take them off
    # before matching the rest, which keeps the matcher's work small.
    head = 0
    limit = min(len(old_lines), len(new_lines))
    while head < limit and old_lines[head] == new_lines[head]:
        head += 1
    tail = 0
    limit -= head
    while tail < limit and old_lines[-1 - tail] == new_lines[-1 - tail]:
        tail += 1
    old_mid = old_lines[head : len(old_lines) - tail]
    new_mid = new_lines[head : len(new_lines) - tail]
    matcher = difflib.SequenceMatcher(None, old_mid, new_mid, autojunk=False)
    edits: List[LineEdit] = []
    for tag, a_start, a_end, b_start, b_end in matcher.get_opcodes():
        if tag != "equal":
            edits.append(
                LineEdit(head + a_start, head + a_end, "".join(new_mid[b_start:b_end]))
            )
    return edits


def apply_line_edits(old: str, edits: List[LineEdit]) -> str:
    """`old` with `edits` applied (the inverse of `line_edits`)."""
    lines = split_lines(old)
    pieces: List[str] = []
    done = 0
    for edit in edits:
        pieces.extend(lines[done : edit.start])
        pieces.append(edit.text)
        done = edit.end
    pieces.extend(lines[done:])
    return "".join(pieces)
