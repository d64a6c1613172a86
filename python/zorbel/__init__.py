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


def align(text: str, *, fences: bool = False, style: str = "pep8") -> str:
    """Return `text`, a piece of Python source, with its similar lines aligned.

    Consecutive lines with the same indentation and the same shape (the same
    sequence of names, literals and operators, such as a run of assignments
    or dict entries) are padded so that their tokens line up in columns.

    ``style="pep8"`` (the default) keeps the source's spacing: padding goes
    only where a space already stands, ``,`` ``;`` ``:`` assignments and
    inline comments are spaced as PEP 8 asks, and every line that is not
    part of an aligned block is kept byte for byte.  ``style="grid"`` lays
    each aligned line out token by token as
    ``_zorbel.PythonLineTokenizer.reformat_buffer`` does, repeated until a
    result repeats so that aligning the result again changes nothing; its
    other lines lose their trailing white space, and a one-line compound
    statement such as ``if x: return y`` is always fenced.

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

    Raises ValueError for an unknown style, and UnicodeDecodeError when
    aligning would split a non-ASCII character that stands outside string
    literals and comments.
    """
    from zorbel.aligning import align_source
    from zorbel.mode import Mode, Style

    try:
        chosen = Style(style)
    except ValueError:
        raise ValueError(f"unknown style {style!r}; use 'pep8' or 'grid'") from None
    return align_source(text, mode=Mode(style=chosen, fences=bool(fences)))
