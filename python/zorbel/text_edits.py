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

import re
from typing import Dict, List, NamedTuple, Optional, Sequence, Tuple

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
    # before matching the rest.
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
    pairs = _pair_lines([_skeleton(line) for line in old_mid],
                        [_skeleton(line) for line in new_mid])

    edits: List[LineEdit] = []
    start = None  # old line where the open edit starts
    pieces: List[str] = []
    i = j = 0
    for pair_i, pair_j in pairs + [(len(old_mid), len(new_mid))]:
        # Old lines i..pair_i are deleted, new lines j..pair_j inserted, then
        # the pair is kept when equal and replaced otherwise.
        run_end = pair_i
        if i < pair_i or j < pair_j:
            if start is None:
                start = i
            pieces.extend(new_mid[j:pair_j])
        if pair_i < len(old_mid) and old_mid[pair_i] != new_mid[pair_j]:
            if start is None:
                start = pair_i
            pieces.append(new_mid[pair_j])
            run_end = pair_i + 1
        elif start is not None:
            edits.append(LineEdit(head + start, head + run_end, "".join(pieces)))
            start, pieces = None, []
        i, j = pair_i + 1, pair_j + 1
    return edits


def _skeleton(line: str) -> str:
    """A line without its blanks: aligning changes only blanks inside a line."""
    return line.replace(" ", "").replace("\t", "")


# Beyond this many inserted or deleted lines, the differing middle is
# replaced whole rather than matched line by line.
_MAX_DIFFERENCES = 500


def _pair_lines(old: Sequence[str], new: Sequence[str]) -> List[Tuple[int, int]]:
    """Increasing pairs (i, j) of equal items of `old` and `new` to keep.

    Aligning only adds lines (fences), so first try pairing every old item
    in order while skipping new items; then the other way round; then a
    shortest edit script (Myers' algorithm), bounded in work.
    """
    if len(old) <= len(new):
        pairs = _pair_in_order(old, new)
        if pairs is not None:
            return pairs
    else:
        pairs = _pair_in_order(new, old)
        if pairs is not None:
            return [(i, j) for j, i in pairs]
    return _shortest_edit_pairs(old, new, _MAX_DIFFERENCES)


def _pair_in_order(short: Sequence[str], long: Sequence[str]) -> Optional[List[Tuple[int, int]]]:
    """Pairs when every item of `short` finds an equal item of `long` in order."""
    pairs: List[Tuple[int, int]] = []
    j = 0
    spare = len(long) - len(short)
    for i, item in enumerate(short):
        while long[j] != item:
            if spare == 0:
                return None
            j += 1
            spare -= 1
        pairs.append((i, j))
        j += 1
    return pairs


def _shortest_edit_pairs(old: Sequence[str], new: Sequence[str], limit: int) -> List[Tuple[int, int]]:
    """The kept pairs of a shortest edit script, or none beyond `limit` edits."""
    n, m = len(old), len(new)
    frontier = {1: 0}
    history: List[Dict[int, int]] = []
    for d in range(limit + 1):
        reached: Dict[int, int] = {}
        for k in range(-d, d + 1, 2):
            if k == -d or (k != d and frontier.get(k - 1, -1) < frontier.get(k + 1, -1)):
                x = frontier[k + 1]
            else:
                x = frontier[k - 1] + 1
            y = x - k
            while x < n and y < m and old[x] == new[y]:
                x += 1
                y += 1
            reached[k] = x
            if x >= n and y >= m:
                history.append(reached)
                return _backtrack(history, old, new)
        history.append(reached)
        frontier = reached
    return []


def _backtrack(history: List[Dict[int, int]], old: Sequence[str], new: Sequence[str]) -> List[Tuple[int, int]]:
    pairs: List[Tuple[int, int]] = []
    x, y = len(old), len(new)
    for d in range(len(history) - 1, -1, -1):
        k = x - y
        if d == 0:
            start_x = start_y = 0
        else:
            before = history[d - 1]
            if k == -d or (k != d and before.get(k - 1, -1) < before.get(k + 1, -1)):
                previous_k = k + 1  # a line of `new` inserted
                start_x = before[previous_k]
                start_y = start_x - previous_k + 1
            else:
                previous_k = k - 1  # a line of `old` deleted
                start_x = before[previous_k] + 1
                start_y = start_x - k
        while x > start_x and y > start_y:
            x -= 1
            y -= 1
            pairs.append((x, y))
        if d > 0:
            x = before[previous_k]
            y = x - previous_k
    pairs.reverse()
    return pairs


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
