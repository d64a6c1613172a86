"""Alignment shown, not written: where the aligned text has wider gaps.

The aligner's own output decides: the lines asked for are aligned (with no
fences, so lines stay where they are) and each line is compared with its
aligned form.  Where the aligned line is the old one with spaces added at
the end of a gap, that gap gets a hint of those spaces; inserting every
hint's spaces at its place gives the aligned text.  A hint can only add
space, so a section (a run of lines between blank lines) where the
alignment would narrow a gap or change anything but spaces gets no hints at
all: showing half of its columns would mislead.

Only the sections that touch the lines asked for are aligned, so a hint
request for a screenful of a long file costs a screenful.
"""
from __future__ import annotations

from typing import Dict, List, NamedTuple, Optional, Tuple

from zorbel import aligning
from zorbel.mode import Mode
from zorbel.text_edits import split_lines

_BLANKS = " \t"


class Hint(NamedTuple):
    line: int  # 0-based
    column: int  # in code points of the line
    spaces: int  # how many spaces the aligned text has there in addition


def _strip_ending(line: str) -> str:
    return line.rstrip("\r\n")


def widened_gaps(old: str, new: str) -> Optional[List[Tuple[int, int]]]:
    """[(column in `old`, spaces)] that turn `old` into `new`, a space run
    placed at the end of each gap; None when `new` is not `old` with spaces
    added (a gap narrowed, a tab changed, other text)."""
    gaps: List[Tuple[int, int]] = []
    i = j = 0
    while True:
        gap_end = i
        while gap_end < len(old) and old[gap_end] in _BLANKS:
            gap_end += 1
        new_end = j
        while new_end < len(new) and new[new_end] in _BLANKS:
            new_end += 1
        old_gap, new_gap = old[i:gap_end], new[j:new_end]
        if old_gap != new_gap:
            added = new_gap[len(old_gap):]
            if not new_gap.startswith(old_gap) or added.strip(" "):
                return None
            gaps.append((gap_end, len(added)))
        i, j = gap_end, new_end
        if i == len(old) and j == len(new):
            return gaps
        # The run of other characters up to the next gap must be the same.
        start = i
        while (i < len(old) and j < len(new) and old[i] == new[j]
               and old[i] not in _BLANKS):
            i += 1
            j += 1
        if i == start and not (i < len(old) and old[i] in _BLANKS
                               or j < len(new) and new[j] in _BLANKS):
            return None  # different text, or one line ended before the other


def _section_bounds(lines: List[str], first: int, last: int) -> Tuple[int, int]:
    """Lines `first`..`last` (0-based, inclusive) widened to whole sections:
    runs of lines between blank lines."""
    def blank(index: int) -> bool:
        return not lines[index].strip()

    while first > 0 and not blank(first - 1) and not blank(first):
        first -= 1
    while last + 1 < len(lines) and not blank(last + 1) and not blank(last):
        last += 1
    return first, last


def inlay_hints(text: str, mode: Mode, first: int, last: int) -> List[Hint]:
    """The hints of lines `first`..`last` (0-based, inclusive) of `text` in
    `mode`'s style; its fence setting is not used.  Raises what the aligner
    raises for text it cannot take."""
    lines = split_lines(text)
    if not lines:
        return []
    first = max(0, first)
    last = min(len(lines) - 1, last)
    if first > last:
        return []
    start, end = _section_bounds(lines, first, last)
    aligned = split_lines(aligning.align_source(
        text, mode=mode.replace(fences=False),
        line_ranges=[(start + 1, end + 1)]))
    if len(aligned) != len(lines):
        return []  # not a pure change of spacing: nothing can be shown
    hints: List[Hint] = []
    section: List[Hint] = []
    usable = True
    for index in range(start, end + 2):
        if index > end or not lines[index].strip():
            if usable:
                hints.extend(hint for hint in section if first <= hint.line <= last)
            section, usable = [], True
            continue
        if not usable or lines[index] == aligned[index]:
            continue
        gaps = widened_gaps(_strip_ending(lines[index]), _strip_ending(aligned[index]))
        if gaps is None:
            usable = False
        else:
            section.extend(Hint(index, column, spaces) for column, spaces in gaps)
    return hints


def apply_hints(text: str, hints: List[Hint]) -> str:
    """`text` with each hint's spaces inserted at its place."""
    lines = split_lines(text)
    by_line: Dict[int, List[Hint]] = {}
    for hint in hints:
        by_line.setdefault(hint.line, []).append(hint)
    for index, found in by_line.items():
        line = lines[index]
        for hint in sorted(found, key=lambda h: h.column, reverse=True):
            line = line[:hint.column] + " " * hint.spaces + line[hint.column:]
        lines[index] = line
    return "".join(lines)
