"""The alignment step: the `_zorbel` module in the chosen style, plus the
chosen fence spelling."""
from __future__ import annotations

from typing import Set

import _zorbel

from zorbel.fences import apply_fence_style
from zorbel.mode import FenceStyle, Mode, Style

# A text whose grid layout has not come back to an earlier one after this
# many passes is returned as the last pass left it (none of the standard
# library's files needs more than a few).
MAX_GRID_PASSES = 64


def _grid(text: str, fences: bool) -> str:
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
        following = _zorbel.align(current, fences=fences, style="grid")
        if following in seen:
            return following
        seen.add(following)
        current = following
    return current


def align_source(text: str, mode: Mode = Mode()) -> str:
    """Align source text; every line keeps its own line ending (CR LF, CR or LF)."""
    if mode.style is Style.GRID:
        result = _grid(text, mode.fences)
    else:
        result = _zorbel.align(text, fences=mode.fences, style=mode.style.value)
    if mode.fence_style is FenceStyle.MODULE:
        return result
    return apply_fence_style(text, result, mode.fence_style.value)
