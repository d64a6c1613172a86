"""Aligning one file or standard input: read, check, align, verify, write.

Everything here runs in a worker process, so it takes and returns plain,
picklable values and never prints.
"""
from __future__ import annotations

import os
from dataclasses import dataclass
from typing import FrozenSet, Optional, Tuple

from zorbel import aligning, cache, safety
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
    # (start, end) line numbers, 1-based and inclusive: align only there.
    line_ranges: Optional[Tuple[Tuple[int, int], ...]] = None


@dataclass
class Outcome:
    path: str
    status: str  # "changed", "unchanged" or "failed"
    message: str = ""  # the error line for a failure
    diff: str = ""  # in diff mode, for a changed file
    output: Optional[bytes] = None  # standard input's result, in write mode
    note: str = ""  # how a changed file was written, when not as usual
    # The content hash of the file as it now is on disk, when it is known
    # aligned (unchanged, or changed and written); None otherwise.
    aligned_digest: Optional[bytes] = None
    cached: bool = False  # known aligned from the cache, not aligned again


class AlignError(Exception):
    """The aligner itself raised; the message says what."""


# Above this many characters the result is checked token by token, which
# needs little memory, instead of by syntax tree, which takes a few hundred
# bytes per character of source.
DEFAULT_TREE_CHECK_LIMIT = 4_000_000


def tree_check_limit() -> int:
    try:
        return int(os.environ.get("ZORBEL_TREE_CHECK_LIMIT", DEFAULT_TREE_CHECK_LIMIT))
    except ValueError:
        return DEFAULT_TREE_CHECK_LIMIT


def align_text(text: str, options: Options) -> str:
    """Align decoded source text; every line keeps its own line ending.

    Raises AlignError when the aligner fails.
    """
    try:
        return aligning.align_source(text, mode=options.layout,
                                     line_ranges=options.line_ranges)
    except Exception as exc:  # the extension reports bad bytes as exceptions
        raise AlignError(f"{type(exc).__name__}: {exc}") from exc


def align_bytes(data: bytes, filename: str, options: Options) -> Tuple[str, str, bytes]:
    """Decode, align and encode the bytes of a source file.

    Returns the decoded text, the aligned text and the new bytes.  Unless
    `options.fast`, new bytes that differ from the old ones must parse to
    the syntax tree of the old ones, both read by Python itself (coding
    cookie, byte order mark and line endings applied as the interpreter
    applies them); bytes that do not change are neither parsed nor checked.
    Sources longer than the tree-check limit are compared token by token
    instead, which takes little memory.

    Raises SourceError for bytes that do not decode or a result that does
    not encode, safety.ParseError for a source that does not parse,
    safety.EquivalenceError for a result that is another program, and
    AlignError when the aligner fails.
    """
    source = decode_source(data)
    result = align_text(source.text, options)
    new_data = encode_source(result, source)
    if options.fast or new_data == data:
        return source.text, result, new_data
    if len(source.text) > tree_check_limit():
        safety.check_same_tokens(source.text, result)
        return source.text, result, new_data
    tree = safety.parse(data, filename)
    try:
        safety.check_equivalent(tree, new_data, filename)
    except RecursionError:
        raise AlignError(
            "too deeply nested to check that the result is the same program "
            "(--fast skips the check)"
        ) from None
    return source.text, result, new_data


def _process(
    path: str, data: bytes, options: Options, stamp: Optional[FileStamp] = None,
    known_digest: Optional[bytes] = None, label: Optional[str] = None,
) -> Outcome:
    """`label` names the code in messages and diffs (default: `path`)."""
    label = label or path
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
    if not changed and _record_digests:
        outcome.aligned_digest = known_digest if known_digest is not None else cache.digest(data)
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
            if _record_digests and _unchanged_by_a_second_run(result, options):
                outcome.aligned_digest = cache.digest(new_data)
    return outcome


def _unchanged_by_a_second_run(result: str, options: Options) -> bool:
    """Whether aligning `result` again leaves it as it is: only such a
    result may be remembered as aligned, or the cache would hide a file
    that the next run changes."""
    try:
        return align_text(result, options) == result
    except AlignError:
        return False


# Content hashes known aligned under the current settings, set in each
# worker, and whether outcomes carry the hash of what is now aligned (only
# when the cache is in use).
_known_aligned: FrozenSet[bytes] = frozenset()
_record_digests = False


def use_cache(known: Optional[FrozenSet[bytes]]) -> None:
    """Skip files whose hash is in `known`; None: no cache."""
    global _known_aligned, _record_digests
    _known_aligned = known or frozenset()
    _record_digests = known is not None


def process_file(path: str, options: Options) -> Outcome:
    """Align one file in place (or check or diff it)."""
    try:
        data, stamp = read_file(path)
    except SourceError as exc:
        return Outcome(path, "failed", f"cannot format {path}: {exc}")
    known_digest = None
    if _record_digests:
        known_digest = cache.digest(data)
        if known_digest in _known_aligned:
            return Outcome(path, "unchanged", aligned_digest=known_digest, cached=True)
    return _process(path, data, options, stamp, known_digest=known_digest)


def process_stdin(data: bytes, options: Options, label: str = STDIN_LABEL) -> Outcome:
    """Align the bytes read from standard input; the result is in `output`.

    `label` names the code in messages and diffs (--stdin-filename).
    """
    return _process("-", data, options, label=label)
