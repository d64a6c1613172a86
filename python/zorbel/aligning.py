"""The alignment step: the `_zorbel` module in the chosen style and fence
spelling; the core writes the fences."""
from __future__ import annotations

import re

import _zorbel

from zorbel.mode import FenceStyle, Mode, Style, checked_line_ranges

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, List, Mapping, Optional, Sequence, Set, Tuple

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


def refused_settings(settings: Mapping[str, Any]) -> Optional[str]:
    """Why settings given together (converted, keyed by option name; those
    left out take their defaults) cannot be honoured, or None.

    The grid style's fence lines carry no mark of zorbel's, so it cannot
    tell them from a file's own: it keeps the fences a file has, and adds
    fence lines (module or black spelling) with fences on.  Removing them,
    and the skip spelling, are refused rather than ignored.
    """
    if settings.get("style") is not Style.GRID:
        return None
    if settings.get("fences") is False:
        return ("--no-fences does not apply to --style grid: its fence lines carry no "
                "mark of zorbel's, so they cannot be told from a file's own (the grid "
                "style keeps the fences a file has)")
    if settings.get("fence_style") is FenceStyle.SKIP:
        return ("--fence-style skip does not apply to --style grid, which protects "
                "aligned blocks with fence lines: use module (its default) or black")
    return None


# A comment line that would be a coding cookie on line 1 or 2, and one line
# with its ending (CR LF, CR or LF), as Python splits them.
_COOKIE = re.compile(r"[ \t\f]*#.*?coding[:=][ \t]*[-\w.]+")
_LINE = re.compile(r"[^\r\n]*(?:\r\n|\r|\n)?")


def cookie_head(text: str) -> Tuple[int, int]:
    """(length, line count) of the text's leading comment and blank lines
    up to and including the last one that holds a coding cookie; (0, 0) when
    none does.

    Those lines are left as they are: a fence line added above a cookie, or
    one of zorbel's own removed from above it, would move the cookie into
    or out of the first two lines, where Python reads it, and so change how
    every byte of the file is decoded.
    """
    position = lines = 0
    head = (0, 0)
    while position < len(text):
        match = _LINE.match(text, position)
        assert match is not None  # the pattern matches any rest
        line = match.group()
        body = line.strip(" \t\f\r\n")
        if body and not body.startswith("#"):
            break
        position, lines = match.end(), lines + 1
        if _COOKIE.match(line):
            head = (position, lines)
    return head


def align_source(
    text: str,
    mode: Mode = Mode(),
    line_ranges: Optional[Sequence[Tuple[int, int]]] = None,
) -> str:
    """Align source text; every line keeps its own line ending (CR LF, CR or LF).

    With `line_ranges` ((start, end) pairs, 1-based and inclusive), only the
    groups of lines that touch those lines are aligned; TypeError or
    ValueError for ranges that are not such pairs. The leading comment lines
    through a coding cookie stay as they are (cookie_head).
    """
    ranges = checked_line_ranges(line_ranges)
    length, lines = cookie_head(text)
    if length == 0:
        return _align(text, mode, ranges)
    if ranges is not None:
        ranges = [(max(start - lines, 1), end - lines) for start, end in ranges if end > lines]
        if not ranges:
            return text
    return text[:length] + _align(text[length:], mode, ranges)


def _align(text: str, mode: Mode, ranges: Optional[List[Tuple[int, int]]]) -> str:
    if mode.style is Style.GRID:
        spelling = FenceStyle.BLACK if mode.fence_style is FenceStyle.BLACK else FenceStyle.MODULE
        return _grid(text, bool(mode.fences), spelling.value, ranges)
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
