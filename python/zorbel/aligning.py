"""The alignment step: the `_zorbel` module in the chosen style and fence spelling."""
from __future__ import annotations

import _zorbel


def align_source(
    text: str, *, fences: bool = False, fence_style: str = "module", style: str = "pep8"
) -> str:
    """Align LF-only source text; the result uses line feeds only too."""
    return _zorbel.align(text, fences=fences, style=style, fence_style=fence_style)
