"""zorbel: line up Python code into columns.

The command line lives in `zorbel.cli`; `align` is the Python API for
editors and scripts.
"""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Optional, Sequence, Tuple

if TYPE_CHECKING:
    __version__: str


def __getattr__(name: str) -> Any:
    # The version is looked up on first use: importlib.metadata is slow to
    # import, and most runs of the command never need it.
    if name != "__version__":
        raise AttributeError(f"module 'zorbel' has no attribute {name!r}")
    found = "unknown"
    try:
        from importlib.metadata import PackageNotFoundError, version

        try:
            found = version("zorbel")
        except PackageNotFoundError:  # pragma: no cover - run from a source tree
            pass
    except ImportError:  # pragma: no cover
        pass
    globals()["__version__"] = found
    return found


__all__ = ["align", "__version__"]


def align(
    text: str,
    *,
    fences: Optional[bool] = None,
    style: str = "pep8",
    fence_style: str = "skip",
    line_ranges: Optional[Sequence[Tuple[int, int]]] = None,
    line_length: int = 88,
    fence_min_lines: int = 2,
) -> str:
    """Return `text`, a piece of Python source, with its similar lines aligned.

    ``style="pep8"`` (the default) aligns what belongs together, whole: a
    run of consecutive lines of one kind and indentation (assignments,
    annotations ``name: T``, dict entries and ``def`` parameters
    ``key: value``, table rows, and trailing comments) is padded at its
    anchors only: before the ``=``, after the annotation's or key's ``:``,
    after a row's commas, before a trailing comment.  Imports, call
    arguments and operators inside expressions are never padded, the rest
    of each line stays as written, and lines that are not aligned are kept
    byte for byte.  A run splits into sections where a key's width is an
    outlier, and no line is padded past ``line_length`` display columns.
    ``style="grid"`` lays
    each aligned line out token by token as
    ``_zorbel.PythonLineTokenizer.reformat_buffer`` does, repeated until a
    result repeats so that aligning the result again changes nothing; its
    other lines lose their trailing white space, and a one-line compound
    statement such as ``if x: return y`` is always fenced.

    With ``fences=True`` aligned statements are protected so that Black and
    ruff keep them.  In the pep8 style protection goes on whole statements
    (a dict literal, a call, a ``def`` header), only on blocks in which at
    least ``fence_min_lines`` lines got padding, and zorbel's own
    protection is aligned again (and dropped where nothing pads any more)
    on every run.  ``fence_style="skip"`` (the default) appends
    ``# zorbel  # fmt: skip`` to the last line of each protected statement
    (to each line of a run of one-line statements), and uses a ``"black"``
    pair where a padded trailing comment needs one;
    ``fence_style="module"`` writes the lines ``#             fmt: off`` /
    ``#             fmt: on`` (honoured by ruff and by Black 25.12 or
    later), ``fence_style="black"`` ``# fmt: off`` followed by
    ``# zorbel: aligned``, and ``# fmt: on`` (honoured by Black 24 or later
    and by ruff).  ``fences=False`` removes zorbel's own protection;
    ``fences=None`` (the default) keeps what the text has, aligns inside it
    and adds none.

    Lines end where Python ends them (CR LF, a lone CR or LF), and every
    line comes back with its own ending, so mixed endings stay mixed; a
    fence line takes the ending of the line it stands next to.  Text that
    ends without a line break comes back without one (unless a fence line
    follows its last line).  Nothing checks that the result is the same
    program; the ``zorbel`` command does.

    A line whose trailing comment is ``# fmt: skip`` or ``# zorbel: skip``
    is kept as it is and ends the group of lines before it; the lines from
    ``# zorbel: off`` to ``# zorbel: on`` are kept as written.

    With ``line_ranges``, a list of ``(start, end)`` pairs of 1-based,
    inclusive line numbers (an editor's selection), only the groups of
    similar lines that touch those lines are aligned, whole; every other
    line is copied byte for byte.

    Raises ValueError for an unknown style or fence style, a line length
    below 1, or for a range whose start is
    below 1 or above its end, and UnicodeDecodeError when aligning would
    split a non-ASCII character that stands outside string literals and
    comments.
    """
    from zorbel.aligning import align_source
    from zorbel.mode import SETTINGS_BY_NAME, FenceStyle, Mode, Style

    try:
        chosen = Style(style)
    except ValueError:
        raise ValueError(f"unknown style {style!r}; use 'pep8' or 'grid'") from None
    try:
        spelling = FenceStyle(fence_style)
    except ValueError:
        raise ValueError(
            f"unknown fence style {fence_style!r}; use 'skip', 'module' or 'black'"
        ) from None
    if isinstance(fence_min_lines, bool) or not isinstance(fence_min_lines, int) or fence_min_lines < 1:
        raise ValueError(f"fence_min_lines must be an int of at least 1, not {fence_min_lines!r}")
    return align_source(
        text,
        mode=Mode(
            style=chosen,
            fences=None if fences is None else bool(fences),
            fence_style=spelling,
            fence_min_lines=fence_min_lines,
            line_length=SETTINGS_BY_NAME["line_length"].convert(line_length),
        ),
        line_ranges=line_ranges,
    )
