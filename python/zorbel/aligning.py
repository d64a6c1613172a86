"""The alignment step: the `_zorbel` module in the chosen style and fence
spelling; the core writes the fences."""
from __future__ import annotations

from typing import List, Optional, Sequence, Set, Tuple

import _zorbel

from zorbel.mode import Mode, Style, checked_line_ranges

# A text whose grid layout has not come back to an earlier one after this
# many passes is returned as the last pass left it (none of the standard
# library's files needs more than a few).
MAX_GRID_PASSES = 64


def _grid(
    text: str, fences: bool, fence_style: str, ranges: Optional[List[Tuple[int, int]]]
) -> str:
    """The module's layout repeated until a result repeats.

    The module's grouping compares lengths that its own padding changes, so a
    second pass can regroup what the first one aligned. With s0 = text and
    s(k+1) = align(s(k)), the first s(k) equal to an earlier s(j) is
    returned: a text that the module would flip between layouts forever
    comes back as it is, and aligning any result again changes nothing.
    """
    seen: Set[str] = {text}
    current = text
    for _ in range(MAX_GRID_PASSES):
        following = _zorbel.align(
            current, fences=fences, style="grid", fence_style=fence_style, line_ranges=ranges
        )
        if following in seen:
            return following
        seen.add(following)
        current = following
    return current


def align_source(
    text: str,
    mode: Mode = Mode(),
    line_ranges: Optional[Sequence[Tuple[int, int]]] = None,
) -> str:
    """Align source text; every line keeps its own line ending (CR LF, CR or LF).

    With `line_ranges` ((start, end) pairs, 1-based and inclusive), only the
    groups of lines that touch those lines are aligned; TypeError or
    ValueError for ranges that are not such pairs.
    """
    ranges = checked_line_ranges(line_ranges)
    if mode.style is Style.GRID:
        return _grid(text, bool(mode.fences), mode.fence_style.value, ranges)
    return _zorbel.align(
        text,
        fences=mode.fences,
        style=mode.style.value,
        fence_style=mode.fence_style.value,
        line_ranges=ranges,
        line_length=mode.line_length,
        fence_min_lines=mode.fence_min_lines,
        align=None if mode.align is None else [kind.value for kind in mode.align],
    )
