"""Aligning one file or standard input: read, check, align, verify, write.

Everything here runs in a worker process, so it takes and returns plain,
picklable values and never prints.
"""
from __future__ import annotations

import os

from zorbel import aligning, safety
from zorbel.mode import Mode, TargetVersion, Verify
from zorbel.records import FrozenRecord, Record
from zorbel.source_io import (
    SourceError,
    PendingWrite,
    commit,
    decode_source,
    encode_source,
    FileStamp,
    flush,
    prepare_write,
    read_file,
    sync_folders,
)

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import FrozenSet, List, Optional, Tuple, Union

    # A block that aligning changes: the notebook cell's number (None in a
    # source file) and its first and last lines, 1-based and inclusive.
    Block = Tuple[Optional[int], int, int]
    # A file's new bytes, its diff (diff mode), why parts of it were left as
    # they are, how it was checked (see Outcome.check and Outcome.undecided)
    # and the blocks that change (with Options.blocks).
    _Found = Tuple[bytes, str, str, str, bool, Tuple[Block, ...]]

STDIN_LABEL = "<stdin>"


def is_notebook(path: str) -> bool:
    """Whether `path` names a notebook (its module and json are imported
    only for one)."""
    return path.lower().endswith(".ipynb")


def _digest(data: bytes) -> bytes:
    from zorbel import cache

    return cache.digest(data)


class Options(FrozenRecord):
    FIELDS = ("mode", "layout", "fast", "verify", "target", "line_ranges", "blocks")
    mode: str  # "write", "check" or "diff"
    layout: Mode
    fast: bool
    verify: Verify
    target: TargetVersion
    # (start, end) line numbers, 1-based and inclusive: align only there.
    line_ranges: Optional[Tuple[Tuple[int, int], ...]]
    # Whether a changed file's outcome lists the blocks that change.
    blocks: bool

    def __init__(
        self,
        mode: str,
        layout: Mode = Mode(),
        fast: bool = False,
        verify: Verify = Verify.TOKENS,
        target: TargetVersion = TargetVersion.running(),
        line_ranges: Optional[Tuple[Tuple[int, int], ...]] = None,
        blocks: bool = False,
    ) -> None:
        self._set(mode=mode, layout=layout, fast=fast, verify=verify, target=target,
                  line_ranges=line_ranges, blocks=blocks)


class Outcome(Record):
    FIELDS = ("path", "status", "message", "diff", "output", "note", "detail",
              "aligned_digest", "cached", "check", "undecided", "blocks", "line")
    path: str
    # "changed", "unchanged", "failed" or "skipped" (a notebook left as it
    # is without being aligned: the message says why)
    status: str
    message: str  # the error line for a failure, why a file was skipped
    diff: str  # in diff mode, for a changed file
    output: Optional[bytes]  # standard input's result, in write mode
    note: str  # how a changed file was written, when not as usual
    detail: str  # what was left as it is and why, for --verbose
    # The content hash of the file as it now is on disk, when it is known
    # aligned (unchanged, or changed and written); None otherwise.
    aligned_digest: Optional[bytes]
    cached: bool  # known aligned from the cache, not aligned again
    # How a changed file was checked, when not by its tokens alone as usual
    # (for -v), and whether the token check could not decide.
    check: str
    undecided: bool
    # A changed file's blocks that change, with Options.blocks.
    blocks: Tuple[Block, ...]
    # The line a failure names, when it names one.
    line: Optional[int]

    def __init__(
        self,
        path: str,
        status: str,
        message: str = "",
        diff: str = "",
        output: Optional[bytes] = None,
        note: str = "",
        detail: str = "",
        aligned_digest: Optional[bytes] = None,
        cached: bool = False,
        check: str = "",
        undecided: bool = False,
        blocks: Tuple[Block, ...] = (),
        line: Optional[int] = None,
    ) -> None:
        self.path = path
        self.status = status
        self.message = message
        self.diff = diff
        self.output = output
        self.note = note
        self.detail = detail
        self.aligned_digest = aligned_digest
        self.cached = cached
        self.check = check
        self.undecided = undecided
        self.blocks = blocks
        self.line = line
        # A changed file's new bytes, ready to be put in place (write mode).
        self.pending: Optional[PendingWrite] = None

    @property
    def waiting(self) -> bool:
        """Whether the file's new bytes still wait to be put in place."""
        return self.pending is not None and not self.pending.done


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


class Aligned:
    """A source file's decoded text, its aligned text and new bytes, and how
    the result was checked (see Outcome.check)."""

    def __init__(self, text: str, result: str, new_data: bytes, check: str = "",
                 undecided: bool = False) -> None:
        self.text = text
        self.result = result
        self.new_data = new_data
        self.check = check
        self.undecided = undecided


def align_bytes(data: bytes, filename: str, options: Options) -> Aligned:
    """Decode, align and encode the bytes of a source file.

    Unless `options.fast`, new bytes that differ from the old ones must be
    the same program: the core compares the tokens of both texts under the
    lexical rules of `options.target`.  When that check cannot decide, and
    always with `options.verify` TREE, the new bytes must also parse to the
    syntax tree of the old ones, both read by Python itself (coding cookie,
    byte order mark and line endings applied as the interpreter applies
    them); sources longer than the tree-check limit are compared by Python's
    token streams instead, which takes little memory.  When this interpreter
    is older than the target and cannot parse the source, the token check
    alone decides.  Bytes that do not change are not compared, but their
    source must still be read by the core's tokenizer (one more pass, no
    parse).  `options.fast` skips every check.

    Raises SourceError for bytes that do not decode or a result that does
    not encode, safety.ParseError for a source that does not parse,
    safety.EquivalenceError for a result that is another program, and
    AlignError when the aligner fails.
    """
    source = decode_source(data)
    result = align_text(source.text, options)
    aligned = Aligned(source.text, result, encode_source(result, source))
    if options.fast:
        return aligned
    if aligned.new_data == data:
        # Nothing below reads the source's tokens: a text Python cannot
        # read is found here, though aligning changed nothing.
        small = len(source.text) <= tree_check_limit()
        safety.check_readable(source.text, data if small else None, filename,
                              options.target.value)
        return aligned

    def tree_check() -> None:
        if len(source.text) > tree_check_limit():
            safety.check_same_tokens(source.text, result)
            return
        tree = safety.parse(data, filename)
        try:
            safety.check_equivalent(tree, aligned.new_data, filename)
        except RecursionError:
            raise AlignError(
                "too deeply nested to check that the result is the same program "
                "(--fast skips the check)"
            ) from None

    aligned.check, aligned.undecided = safety.verify_result(
        source.text, result, options.target.value, options.verify is Verify.TREE, tree_check
    )
    safety.check_written_bytes(result, aligned.new_data, lambda new: decode_source(new).text)
    return aligned


def _aligned_source(
    path: str, data: bytes, options: Options, label: str
) -> Union[Outcome, _Found]:
    """What a Python file becomes (see _Found; no note), or the failure."""
    try:
        aligned = align_bytes(data, label, options)
    except safety.ParseError as exc:
        return Outcome(path, "failed", f"cannot parse {exc.where(label)}", line=exc.line)
    except safety.EquivalenceError as exc:
        return Outcome(path, "failed", _not_same_program(label, exc), line=exc.source_line)
    except (SourceError, AlignError) as exc:
        return Outcome(path, "failed", f"cannot format {label}: {exc}")
    diff = ""
    if options.mode == "diff":
        from zorbel.diffing import unified_diff

        diff = unified_diff(aligned.text, aligned.result, label)
    blocks: Tuple[Block, ...] = ()
    if options.blocks and aligned.new_data != data:
        from zorbel.diffing import changed_blocks

        blocks = tuple((None, first, last)
                       for first, last in changed_blocks(aligned.text, aligned.result))
    return aligned.new_data, diff, "", aligned.check, aligned.undecided, blocks


def _not_same_program(label: str, exc: safety.EquivalenceError) -> str:
    where = f"line {exc.source_line}"
    if exc.result_line != exc.source_line:
        where += f" (line {exc.result_line} of the aligned code)"
    return (f"cannot format {label}: {exc.detail}; first difference at {where}; "
            "nothing written")


def _aligned_notebook(
    path: str, data: bytes, options: Options, label: str
) -> Union[Outcome, _Found]:
    """A notebook's new bytes, its diff by cell in diff mode and why parts
    of it were left as they are; or the failure."""
    if options.line_ranges is not None:
        return Outcome(path, "failed",
                       f"cannot format {label}: --line-ranges does not apply to notebooks")
    from zorbel import notebook
    from zorbel.diffing import changed_blocks, unified_diff

    try:
        aligned = notebook.align_notebook(
            data, lambda text: align_text(text, options), check=not options.fast)
    except notebook.NotebookError as exc:
        return Outcome(path, "failed", f"cannot format {label}: {exc}")
    except notebook.CellFailure as exc:
        cell = f"{label}:cell {exc.cell}"
        if isinstance(exc.error, safety.EquivalenceError):
            return Outcome(path, "failed", _not_same_program(cell, exc.error))
        return Outcome(path, "failed", f"cannot format {cell}: {exc.error}")
    if aligned.skipped:
        return Outcome(path, "skipped", aligned.skipped)
    diff = ""
    if options.mode == "diff":
        # Only the notebook's last diff may end with the mark of a last line
        # without a line ending, which every cell's last line is.
        last = len(aligned.cells) - 1
        diff = "".join(unified_diff(old, new, f"{label}:cell {number}", index == last)
                       for index, (number, old, new) in enumerate(aligned.cells))
    blocks: List[Block] = []
    if options.blocks:
        for number, old, new in aligned.cells:
            blocks.extend((number, first, last) for first, last in changed_blocks(old, new))
    return aligned.data, diff, "; ".join(aligned.notes), "", False, tuple(blocks)


def _process(
    path: str, data: bytes, options: Options, stamp: Optional[FileStamp] = None,
    known_digest: Optional[bytes] = None, label: Optional[str] = None,
) -> Outcome:
    """`label` names the code in messages and diffs (default: `path`); a
    label ending in .ipynb is a notebook."""
    label = label or path
    found = _aligned(path, data, options, label)
    if isinstance(found, Outcome):
        if found.status == "skipped" and path == "-" and options.mode == "write":
            found.output = data
        return found
    new_data, diff, note, check, undecided, blocks = found
    changed = new_data != data
    outcome = Outcome(path, "changed" if changed else "unchanged", detail=note,
                      check=check, undecided=undecided, blocks=blocks if changed else ())
    if not changed and _record_digests:
        outcome.aligned_digest = known_digest if known_digest is not None else _digest(data)
    if changed:
        outcome.diff = diff
    if options.mode == "write":
        if path == "-":
            outcome.output = new_data
        elif changed and stamp is not None:
            try:
                # Put in place, with the run's other writes, by `commit_writes`.
                outcome.pending = prepare_write(path, new_data, (data, stamp))
            except SourceError as exc:
                return Outcome(path, "failed", f"cannot format {label}: {exc}")
            try:
                if _record_digests and _unchanged_by_a_second_run(path, new_data, options,
                                                                  label):
                    outcome.aligned_digest = _digest(new_data)
            except BaseException:  # a stop: no temporary file is left
                outcome.pending.discard()
                raise
    return outcome


def _aligned(path: str, data: bytes, options: Options, label: str) -> Union[Outcome, _Found]:
    """What aligning the bytes of a notebook or a source file gives."""
    return (_aligned_notebook if is_notebook(label) else _aligned_source)(
        path, data, options, label)


def _unchanged_by_a_second_run(path: str, new_data: bytes, options: Options, label: str) -> bool:
    """Whether a run over `new_data` would leave it as it is: only such a
    result may be remembered as aligned, or the cache would hide a file
    that the next run changes (or fails on).

    The result of a source file was proven the same program as the source,
    and its bytes to decode to it: what is left of a run over it is
    aligning it again and, when nothing changes, the tokenizer's one pass."""
    if is_notebook(label):
        again = _aligned(path, new_data, options, label)
        return not isinstance(again, Outcome) and again[0] == new_data
    try:
        text = decode_source(new_data).text
        if align_text(text, options) != text:
            return False
        if not options.fast:
            safety.check_readable(text, None, label, options.target.value)
    except (SourceError, AlignError, safety.ParseError):
        return False
    return True


def commit_writes(outcomes: List[Outcome]) -> List[Outcome]:
    """Put the prepared files of `outcomes` in place, durably: their
    temporary files flushed to disk together, then each renamed over its
    file, then each folder flushed once.  Returns `outcomes`, a file that
    could not be written (it changed meanwhile, or the disk refused)
    replaced by its failure."""
    writes = [outcome.pending for outcome in outcomes if outcome.pending is not None]
    flush(writes)
    done = []
    try:
        for outcome in outcomes:
            pending = outcome.pending
            if pending is not None:
                try:
                    outcome.note = commit(pending)
                except SourceError as exc:
                    outcome = Outcome(outcome.path, "failed",
                                      f"cannot format {outcome.path}: {exc}")
            done.append(outcome)
    finally:
        sync_folders(writes)
    return done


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
    """Align one file (or check or diff it); in write mode a changed file's
    new bytes wait in the outcome's `pending` for commit_writes."""
    try:
        data, stamp = read_file(path)
    except SourceError as exc:
        return Outcome(path, "failed", f"cannot format {path}: {exc}")
    known_digest = None
    if _record_digests:
        known_digest = _digest(data)
        if known_digest in _known_aligned:
            return Outcome(path, "unchanged", aligned_digest=known_digest, cached=True)
    return _process(path, data, options, stamp, known_digest=known_digest)


def process_stdin(data: bytes, options: Options, label: str = STDIN_LABEL) -> Outcome:
    """Align the bytes read from standard input; the result is in `output`.

    `label` names the code in messages and diffs (--stdin-filename).
    """
    return _process("-", data, options, label=label)
