"""The alignment step: the `_zorbel` module plus the chosen fence style."""
from __future__ import annotations

from typing import Optional, Sequence, Tuple

import _zorbel

from zorbel.fences import apply_fence_style


def align_source(
    text: str,
    *,
    fences: bool = False,
    fence_style: str = "module",
    line_ranges: Optional[Sequence[Tuple[int, int]]] = None,
) -> str:
    """Align source text; every line keeps its own line ending (CR LF, CR or LF).

    With `line_ranges` ((start, end) pairs, 1-based and inclusive), only the
    groups of lines that touch those lines are aligned.
    """
    ranges = None if line_ranges is None else [(int(a), int(b)) for a, b in line_ranges]
    result = _zorbel.align(text, fences=fences, line_ranges=ranges)
    return apply_fence_style(text, result, fence_style)
