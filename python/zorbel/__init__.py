"""zorbel: line up Python code into columns.

The command line lives in `zorbel.cli`; `align` is the Python API for
editors and scripts.
"""
from __future__ import annotations

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Optional, Sequence, Tuple, Union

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
    text: Union[str, bytes],
    *,
    fences: Optional[bool] = None,
    style: str = "pep8",
    fence_style: str = "skip",
    line_ranges: Optional[Sequence[Tuple[int, int]]] = None,
    line_length: int = 88,
    fence_min_lines: int = 2,
    align: Optional[Sequence[str]] = None,
) -> str:
    """Return `text`, a piece of Python source, with its similar lines aligned.

    ``style="sections"`` aligns what belongs together, whole: a
    run of consecutive lines of one kind and indentation (assignments,
    annotations ``name: T``, dict entries and ``def`` parameters
    ``key: value``, table rows, and trailing comments) is padded at its
    anchors only: before the ``=``, after the annotation's or key's ``:``,
    after a row's commas, before a trailing comment.  Imports, call
    arguments and operators inside expressions are never padded, the rest
    of each line stays as written, and lines that are not aligned are kept
    byte for byte.  A run splits into sections where a key's width is an
    outlier, and no line is padded past ``line_length`` display columns.
    ``style="pep8"`` (the default) does the same for what reads as a table
    only: a run of three lines or more, aligned whole or not at all (not
    when a row of the same table next to it cannot join it); no
    assignments or annotations in a function body (steps, not a table), no
    call statements and no rows inside a call's arguments, no ``def``
    parameters, no section whose values repeat their keys, whose rows are
    small numbers or whose annotations have defaults, and no line gains
    more than 8 columns.  A section already aligned (its anchors or
    comments at one column) is left as written.  ``align`` names the kinds
    of anchor aligned, among "assign", "annotation", "key", "row",
    "comment" and "parameter" (default: "key", "row" and "comment" in
    pep8, all in sections).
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
    ends without a line break comes back without one, unless a fence line
    follows its last line: then both end with a line break, as a second run
    would leave them.  Nothing checks that the result is the same
    program; the ``zorbel`` command does.

    A line whose trailing comment is ``# fmt: skip`` or ``# zorbel: skip``
    is kept as it is and ends the group of lines before it; the lines from
    ``# zorbel: off`` to ``# zorbel: on`` are kept as written (a region
    without its ``on`` ends with its block, at the first statement indented
    less than the one after the ``off``; an ``on`` closes the innermost
    region).

    With ``line_ranges``, a list of ``(start, end)`` pairs of 1-based,
    inclusive line numbers (an editor's selection), only the groups of
    similar lines that touch those lines are aligned, whole; every other
    line is copied byte for byte.

    ``text`` may also be ``bytes``: they are decoded as Python decodes a
    source file (a UTF-8 byte order mark or a coding cookie on the first two
    lines names the encoding, UTF-8 otherwise), and the result is a ``str``.

    Raises TypeError, with one sentence saying which, for an argument of the
    wrong type: ``fences`` must be a bool or None, ``style`` and ``fence_style``
    strings, and ``line_ranges`` a list of pairs of integers (floats and
    strings are refused, not converted).  Raises ValueError for an unknown
    style or fence style, for a line length or ``fence_min_lines`` below 1, for a range whose start is below 1 or above its
    end or whose end is past 2**63 - 1, for bytes that cannot be decoded,
    and for text that cannot be encoded as UTF-8 (a lone surrogate); and
    UnicodeDecodeError when aligning would split a non-ASCII character that
    stands outside string literals and comments.
    """
    from zorbel.aligning import align_source
    from zorbel.mode import SETTINGS_BY_NAME, FenceStyle, Mode, Style, align_kinds

    text = _source_text(text)
    if fences is not None and not isinstance(fences, bool):
        raise TypeError(f"fences must be True, False or None, not {fences!r}")
    for name, value in (("style", style), ("fence_style", fence_style)):
        if not isinstance(value, str):
            raise TypeError(f"{name} must be a string, not {type(value).__name__}")
    try:
        chosen = Style(style)
    except ValueError:
        raise ValueError(f"unknown style {style!r}; use 'pep8', 'sections' or 'grid'") from None
    try:
        spelling = FenceStyle(fence_style)
    except ValueError:
        raise ValueError(
            f"unknown fence style {fence_style!r}; use 'skip', 'module' or 'black'"
        ) from None
    if isinstance(fence_min_lines, bool) or not isinstance(fence_min_lines, int):
        raise TypeError(f"fence_min_lines must be an int, not {type(fence_min_lines).__name__}")
    if fence_min_lines < 1:
        raise ValueError(f"fence_min_lines must be at least 1, not {fence_min_lines!r}")
    try:
        return align_source(
            text,
            mode=Mode(
                style=chosen,
                fences=fences,
                fence_style=spelling,
                fence_min_lines=fence_min_lines,
                line_length=SETTINGS_BY_NAME["line_length"].convert(line_length),
                align=None if align is None else align_kinds(align),
            ),
            line_ranges=line_ranges,
        )
    except TypeError:
        _check_encodable(text)  # the module refuses text it cannot encode
        raise


def _source_text(text: Any) -> str:
    """`text` as a str: bytes decoded as Python decodes a source file."""
    if isinstance(text, str):
        return text
    if isinstance(text, (bytes, bytearray, memoryview)):
        from zorbel.source_io import SourceError, decode_source

        try:
            return decode_source(bytes(text)).text
        except SourceError as exc:
            raise ValueError(f"text: {exc}") from None
    raise TypeError(f"text must be str or bytes, not {type(text).__name__}")


def _check_encodable(text: str) -> None:
    """Raise ValueError for text with a lone surrogate, which UTF-8 cannot hold."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError as exc:
        raise ValueError(
            f"text: the character {text[exc.start]!r} at index {exc.start} is a lone "
            "surrogate, which cannot be encoded as UTF-8"
        ) from None
