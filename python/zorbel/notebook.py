"""Jupyter notebooks (nbformat 4): their code cells aligned, their JSON
written back byte for byte but for the sources that changed.

A notebook is written back only when re-serialising it unchanged gives its
bytes exactly (the same indentation, key order, ``ensure_ascii`` choice and
final line break); otherwise it is left as it is and the reason is given.

A code cell is aligned like a file of its own and checked like one: the
aligned cell must be the same program.  IPython's own syntax is kept out of
the aligner: a line magic (``%time f()``), a shell line (``!ls``), a help
line (``obj?``, ``?obj``) or an assignment from one (``files = !ls``) is
replaced by a comment while the cell is aligned, and put back as it was.
Only a line that begins a statement can be one: a line inside a string
literal, inside brackets or after a continuation backslash never is.  The
cell as written, IPython lines and all, is then checked against the
original: the same IPython lines, and the same program in the rest.  A
cell magic (``%%bash``, a cell in another language) leaves the whole cell
as it is, and so does a cell that does not parse even with those lines
replaced.
"""
from __future__ import annotations

import io
import json
import re
import tokenize
from dataclasses import dataclass, field
from typing import Any, Callable, Dict, List, Optional, Tuple

import _zorbel

from zorbel import safety
from zorbel.mode import TargetVersion
from zorbel.text_edits import split_lines

SUFFIX = ".ipynb"

# A line IPython rewrites: magic, shell or help, alone or assigned from.
_IPYTHON_START = re.compile(r"[%!?]|[\w.,\[\]() \t*]+=[ \t]*[%!]")
_MARKER = "# zorbel: ipython line {}"
# Jupyter keeps a source as a list of lines ended by "\n" only.
_JUPYTER_LINE = re.compile(r"[^\n]*\n|[^\n]+\Z")


class NotebookError(Exception):
    """The notebook cannot be aligned (its JSON cannot be read)."""


class CellFailure(Exception):
    """A cell's aligned code is not the same program; `cell` is 1-based."""

    def __init__(self, cell: int, error: Exception) -> None:
        super().__init__(str(error))
        self.cell = cell
        self.error = error


@dataclass
class AlignedNotebook:
    data: bytes  # the new bytes (the old ones when nothing changed)
    # (cell number, 1-based among all cells; old source; new source) of each
    # changed code cell
    cells: List[Tuple[int, str, str]] = field(default_factory=list)
    # why a cell was left as it is, for -v
    notes: List[str] = field(default_factory=list)
    # why the notebook as a whole was left as it is, not aligned: it was
    # not looked at, or its aligned cells cannot be written back
    skipped: str = ""


def is_notebook(path: str) -> bool:
    return path.lower().endswith(SUFFIX)


def _source_text(source: Any) -> Optional[str]:
    if isinstance(source, str):
        return source
    if isinstance(source, list) and all(isinstance(piece, str) for piece in source):
        return "".join(source)
    return None


def _as_source(text: str, like: Any) -> Any:
    """`text` in the shape of the cell's old source: one string or lines."""
    return text if isinstance(like, str) else _JUPYTER_LINE.findall(text)


def _serialise(notebook: Any, data: bytes) -> Optional[Callable[[Any], bytes]]:
    """A function that writes a notebook as `data` was written, found by
    writing the unchanged `notebook` back: None when no way gives `data`.

    The ways tried: indented as its second line is, or on one line with or
    without spaces after separators; escaped to ASCII or not; its line
    ends and the white space after its JSON as they are."""
    text = data.decode("utf-8")
    body = text.rstrip(" \t\r\n")
    final = text[len(body):]
    newline = "\r\n" if "\r\n" in body else "\n"
    lines = body.split(newline)
    layouts: List[Tuple[Any, Tuple[str, str]]] = [(None, (", ", ": ")), (None, (",", ":"))]
    if len(lines) > 1:
        second = lines[1]
        indent = second[: len(second) - len(second.lstrip(" \t"))]
        layouts = [(indent or 0, (",", ": "))]
    for indent, separators in layouts:
        for ensure_ascii in (False, True):
            def write(value: Any, ensure_ascii: bool = ensure_ascii, indent: Any = indent,
                      separators: Tuple[str, str] = separators) -> bytes:
                out = json.dumps(value, indent=indent, ensure_ascii=ensure_ascii,
                                 separators=separators)
                if newline != "\n":
                    out = out.replace("\n", newline)
                return (out + final).encode("utf-8")

            if write(notebook) == data:
                return write
    return None


def _is_ipython_line(body: str) -> bool:
    """Whether a line that begins a statement is one IPython rewrites."""
    stripped = body.lstrip(" \t")
    if not stripped or stripped.startswith("#"):
        return False
    return bool(_IPYTHON_START.match(stripped)) or _is_help_line(body)


def _is_help_line(body: str) -> bool:
    """Whether the line ends in `?` marks that stand in its code, not in a
    string or a comment."""
    code = body.rstrip(" \t")
    if not code.endswith("?"):
        return False
    before = code.rstrip("?")
    if _zorbel.LineScanner().scan(before)[1]:
        return False  # the marks are in a string
    # A quote after code opens a string left open at the line's end; after
    # a comment's text it is more of the comment.
    return bool(_zorbel.LineScanner().scan(before + "'")[1])


def _line_body(line: str) -> str:
    return line.rstrip("\r\n")


def ipython_lines(lines: List[str]) -> List[int]:
    """The indexes of the lines of a cell that IPython rewrites: a line
    that begins a statement (outside any string, bracket or continued line,
    as the aligner's own scan follows them) and is a magic, shell or help
    line, with the lines its final backslash continues.  Such a line is not
    Python: the scan passes over it."""
    scanner = _zorbel.LineScanner()
    found: List[int] = []
    continued = False
    for index, line in enumerate(lines):
        body = _line_body(line)
        if continued or (scanner.at_statement_start and _is_ipython_line(body)):
            found.append(index)
            continued = body.endswith("\\")
            continue
        scanner.scan(body)
    return found


def _with_markers(lines: List[str], indexes: List[int]) -> str:
    """The cell with each line of `indexes` replaced by a numbered comment."""
    lines = list(lines)
    for number, index in enumerate(indexes):
        body = _line_body(lines[index])
        indent = body[: len(body) - len(body.lstrip(" \t"))]
        lines[index] = indent + _MARKER.format(number) + lines[index][len(body):]
    return "".join(lines)


def _hide_ipython(text: str) -> Optional[Tuple[str, List[str]]]:
    """The cell with each IPython line replaced by a numbered comment, and
    the lines replaced; None for a cell that does not parse even so (leave
    it as it is)."""
    lines = split_lines(text)
    indexes = ipython_lines(lines)
    if not indexes:
        return None
    hidden = [_line_body(lines[index]) for index in indexes]
    replaced = _with_markers(lines, indexes)
    try:
        safety.parse(replaced)
        # Each marker must be a comment of its own, not text in a string.
        comments = [token.string for token in
                    tokenize.generate_tokens(io.StringIO(replaced).readline)
                    if token.type == tokenize.COMMENT]
    except (safety.ParseError, tokenize.TokenError, SyntaxError):
        return None
    markers = [comment for comment in comments if comment.startswith(_MARKER.format(""))]
    if markers != [_MARKER.format(number) for number in range(len(hidden))]:
        return None
    return replaced, hidden


def _show_ipython(text: str, hidden: List[str]) -> Optional[str]:
    """The aligned cell with its IPython lines back; None if the aligner
    moved a marker."""
    lines = split_lines(text)
    found = 0
    for index, line in enumerate(lines):
        body = line.rstrip("\r\n")
        if body.strip() == _MARKER.format(found) and found < len(hidden):
            lines[index] = hidden[found] + line[len(body):]
            found += 1
    return "".join(lines) if found == len(hidden) else None


def check_cell(old: str, new: str) -> None:
    """Raise safety.EquivalenceError unless the cell `new`, as written, is
    the cell `old` with the same IPython lines, byte for byte, and the same
    program around them.

    The IPython lines of each cell are found afresh, and the rest of both
    cells, the lines that are Python, go through the same-program check: so
    a string literal that spans lines is compared whole, whatever lines
    stand around it.
    """
    old_lines, new_lines = split_lines(old), split_lines(new)
    old_found, new_found = ipython_lines(old_lines), ipython_lines(new_lines)
    moved = sorted(set(old_found) ^ set(new_found)) or [
        index for index in old_found if old_lines[index] != new_lines[index]]
    if moved:
        raise safety.EquivalenceError(
            moved[0] + 1, moved[0] + 1, "the aligned cell changes its IPython lines")
    old_code = _with_markers(old_lines, old_found)
    new_code = _with_markers(new_lines, new_found)
    safety.check_tokens(old_code, new_code, TargetVersion.running().value)
    safety.check_equivalent(safety.parse(old_code), new_code, "<cell>")


def align_cell(text: str, align: Callable[[str], str], check: bool = True) -> Tuple[str, str]:
    """A code cell aligned with `align`, and "" or why it was left as it is.

    Raises safety.EquivalenceError for a result that is another program
    (unless not `check`), and what `align` raises.
    """
    hidden: List[str] = []
    code = text
    if text.lstrip().startswith("%%"):
        return text, f"a cell magic ({split_lines(text.lstrip())[0].strip()})"
    try:
        tree = safety.parse(text)
    except safety.ParseError as exc:
        found = _hide_ipython(text)
        if found is None:
            return text, f"does not parse as Python (line {exc.line}: {exc.message})"
        code, hidden = found
        tree = safety.parse(code)
    result = align(code)
    if result == code:
        return text, ""
    if hidden:
        shown = _show_ipython(result, hidden)
        if shown is None:
            return text, "its IPython lines could not be kept in place"
        result = shown
    if check:
        if hidden:
            check_cell(text, result)
        else:
            safety.check_equivalent(tree, result, "<cell>")
    return result, ""


def _format_version(value: Any) -> Optional[int]:
    """The major version a notebook's "nbformat" gives, a number or the
    digits of one; None when it gives none."""
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        return value
    if isinstance(value, float) and value.is_integer():
        return int(value)
    if isinstance(value, str) and value.strip().isdigit():
        return int(value.strip())
    return None


def _language(notebook: Dict[str, Any]) -> Optional[str]:
    metadata = notebook.get("metadata")
    if not isinstance(metadata, dict):
        return None
    for key in ("language_info", "kernelspec"):
        info = metadata.get(key)
        if isinstance(info, dict):
            name = info.get("name" if key == "language_info" else "language")
            if isinstance(name, str):
                return name
    return None


def align_notebook(data: bytes, align: Callable[[str], str], check: bool = True) -> AlignedNotebook:
    """The notebook of `data` with its code cells aligned by `align`.

    Raises NotebookError for bytes that are not a notebook's JSON, and
    CellFailure for a cell whose aligned code is another program or that
    `align` cannot take.
    """
    try:
        notebook = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as exc:
        raise NotebookError(f"not a notebook (invalid JSON: {exc})") from None
    if not isinstance(notebook, dict):
        raise NotebookError("not a notebook (no list of cells)")
    outcome = AlignedNotebook(data)
    version = _format_version(notebook.get("nbformat"))
    has_cells = isinstance(notebook.get("cells"), list)
    if version is None and not has_cells and "worksheets" not in notebook:
        raise NotebookError("not a notebook (no list of cells)")
    if version != 4:
        # Another format (nbformat 3 keeps its cells in worksheets): not
        # zorbel's to read, and no fault of the run.
        outcome.skipped = (f"nbformat {version}, not 4" if version is not None
                           else "it gives no nbformat version")
        return outcome
    if not has_cells:
        raise NotebookError("not a notebook (no list of cells)")
    language = _language(notebook)
    if language is not None and language.lower() != "python":
        outcome.skipped = f"its language is {language}, not Python"
        return outcome
    for number, cell in enumerate(notebook["cells"], 1):
        if not isinstance(cell, dict) or cell.get("cell_type") != "code":
            continue
        old = _source_text(cell.get("source"))
        if old is None:
            continue
        try:
            new, why = align_cell(old, align, check)
        except Exception as exc:
            raise CellFailure(number, exc) from exc
        if why:
            outcome.notes.append(f"cell {number} left as it is: {why}")
        if new != old:
            outcome.cells.append((number, old, new))
            cell["source"] = _as_source(new, cell["source"])
    if not outcome.cells:
        return outcome
    write = _serialise(json.loads(data.decode("utf-8")), data)
    if write is None:
        outcome.skipped = (
            "writing its JSON back unchanged does not give its bytes (spacing, escapes, "
            "number spelling or keys of its own), and zorbel never reformats a "
            "notebook's JSON")
        outcome.cells = []
        return outcome
    outcome.data = write(notebook)
    return outcome
