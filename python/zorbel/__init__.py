"""zorbel: line up Python code into columns.

The command line lives in `zorbel.cli`; `align` is the Python API for
editors and scripts.
"""
from __future__ import annotations

try:
    from importlib.metadata import PackageNotFoundError, version as _version

    try:
        __version__ = _version("zorbel")
    except PackageNotFoundError:  # pragma: no cover - run from a source tree
        __version__ = "unknown"
except ImportError:  # pragma: no cover
    __version__ = "unknown"

__all__ = ["align", "__version__"]


def align(text: str, *, fences: bool = False) -> str:
    """Return `text`, a piece of Python source, with its similar lines aligned.

    Consecutive lines with the same indentation and the same shape (the same
    sequence of names, literals and operators, such as a run of assignments
    or dict entries) are padded so that their tokens line up in columns.
    Other lines keep their text, less trailing white space; a one-line
    compound statement such as ``if x: return y`` is always fenced.

    With ``fences=True`` every aligned block is enclosed in the comment
    lines ``#             fmt: off`` and ``#             fmt: on`` (at the
    block's indentation), which ruff's formatter honours; the ``zorbel``
    command's ``--fence-style black`` writes fences that Black honours.

    Lines end where Python ends them (CR LF, a lone CR or LF), and every
    line comes back with its own ending, so mixed endings stay mixed; a
    fence line takes the ending of the line it stands next to.  Text that
    ends without a line break comes back without one (unless a fence line
    follows its last line).  Nothing checks that the result is the same
    program; the ``zorbel`` command does.

    Raises UnicodeDecodeError when aligning would split a non-ASCII
    character that stands outside string literals and comments.
    """
    from zorbel.aligning import align_source

    return align_source(text, fences=fences)
