"""Aligning one file or standard input: read, check, align, verify, write.

Everything here runs in a worker process, so it takes and returns plain,
picklable values and never prints.
"""
from __future__ import annotations

from dataclasses import dataclass
from typing import Optional, Tuple

from zorbel import aligning, safety
from zorbel.diffing import unified_diff
from zorbel.mode import Mode
from zorbel.source_io import (
    SourceError,
    decode_source,
    encode_source,
    FileStamp,
    read_file,
    write_file,
)

STDIN_LABEL = "<stdin>"


@dataclass(frozen=True)
class Options:
    mode: str  # "write", "check" or "diff"
    layout: Mode = Mode()
    fast: bool = False


@dataclass
class Outcome:
    path: str
    status: str  # "changed", "unchanged" or "failed"
    message: str = ""  # the error line for a failure
    diff: str = ""  # in diff mode, for a changed file
    output: Optional[bytes] = None  # standard input's result, in write mode
    note: str = ""  # how a changed file was written, when not as usual


class AlignError(Exception):
    """The aligner itself raised; the message says what."""


def align_text(text: str, options: Options) -> str:
    """Align decoded source text; every line keeps its own line ending.

    Raises AlignError when the aligner fails.
    """
    try:
        return aligning.align_source(text, mode=options.layout)
    except Exception as exc:  # the extension reports bad bytes as exceptions
        raise AlignError(f"{type(exc).__name__}: {exc}") from exc


def align_bytes(data: bytes, filename: str, options: Options) -> Tuple[str, str, bytes]:
    """Decode, align and encode the bytes of a source file.

    Returns the decoded text, the aligned text and the new bytes.  Unless
    `options.fast`, the new bytes must parse to the syntax tree of the old
    ones, both read by Python itself (coding cookie, byte order mark and
    line endings applied as the interpreter applies them).

    Raises SourceError for bytes that do not decode or a result that does
    not encode, safety.ParseError for a source that does not parse,
    safety.EquivalenceError for a result that is another program, and
    AlignError when the aligner fails.
    """
    source = decode_source(data)
    tree = None if options.fast else safety.parse(data, filename)
    result = align_text(source.text, options)
    new_data = encode_source(result, source)
    if tree is not None and new_data != data:
        try:
            safety.check_equivalent(tree, new_data, filename)
        except RecursionError:
            raise AlignError(
                "too deeply nested to check that the result is the same program "
                "(--fast skips the check)"
            ) from None
    return source.text, result, new_data


def _process(
    path: str, data: bytes, options: Options, stamp: Optional[FileStamp] = None
) -> Outcome:
    label = STDIN_LABEL if path == "-" else path
    try:
        text, result, new_data = align_bytes(data, label, options)
    except safety.ParseError as exc:
        return Outcome(path, "failed", f"cannot parse {label}:{exc.line}: {exc.message}")
    except safety.EquivalenceError as exc:
        where = f"line {exc.source_line}"
        if exc.result_line != exc.source_line:
            where += f" (line {exc.result_line} of the aligned code)"
        return Outcome(
            path,
            "failed",
            f"cannot format {label}: {exc.detail}; first difference at {where}; "
            "nothing written",
        )
    except (SourceError, AlignError) as exc:
        return Outcome(path, "failed", f"cannot format {label}: {exc}")

    changed = new_data != data
    outcome = Outcome(path, "changed" if changed else "unchanged")
    if options.mode == "diff" and changed:
        outcome.diff = unified_diff(text, result, label)
    if options.mode == "write":
        if path == "-":
            outcome.output = new_data
        elif changed and stamp is not None:
            try:
                outcome.note = write_file(path, new_data, (data, stamp))
            except SourceError as exc:
                return Outcome(path, "failed", f"cannot format {label}: {exc}")
    return outcome


def process_file(path: str, options: Options) -> Outcome:
    """Align one file in place (or check or diff it)."""
    try:
        data, stamp = read_file(path)
    except SourceError as exc:
        return Outcome(path, "failed", f"cannot format {path}: {exc}")
    return _process(path, data, options, stamp)


def process_stdin(data: bytes, options: Options) -> Outcome:
    """Align the bytes read from standard input; the result is in `output`."""
    return _process("-", data, options)
