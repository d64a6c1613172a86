"""The alignment step: the `_zorbel` module plus the chosen fence style."""
from __future__ import annotations

import _zorbel

from zorbel.fences import apply_fence_style


def align_source(text: str, *, fences: bool = False, fence_style: str = "module") -> str:
    """Align source text; every line keeps its own line ending (CR LF, CR or LF)."""
    result = _zorbel.align(text, fences=fences)
    return apply_fence_style(text, result, fence_style)
