"""The alignment step: the `_zorbel` module plus the chosen fence style."""
from __future__ import annotations

import _zorbel

from zorbel.fences import apply_fence_style

_tokenizer = _zorbel.PythonLineTokenizer()


def align_source(text: str, *, fences: bool = False, fence_style: str = "module") -> str:
    """Align LF-only source text; the result uses line feeds only too."""
    result = _tokenizer.reformat_buffer(text, add_fmt_tag=fences)
    return apply_fence_style(text, result, fence_style)
