"""Unified diffs of the source against the aligned result, with colour on request."""
from __future__ import annotations

import re
from typing import List, Tuple

from zorbel.escaping import printable
from zorbel.text_edits import line_edits, split_lines

_RESET = "\033[0m"
_COLOURS = {
    "header": "\033[1m",  # bold
    "hunk": "\033[36m",  # cyan
    "+": "\033[32m",  # green
    "-": "\033[31m",  # red
}


def unified_diff(before: str, after: str, path: str, mark_last_line: bool = True) -> str:
    """A unified diff with three lines of context; empty when equal.

    Lines end where Python ends them (CR LF, CR or LF), and each line of
    the diff ends with LF: a line that ends with a lone CR keeps it before
    the LF, and only a last line without any ending is marked as such
    (unless `mark_last_line` is false: a notebook's cells, whose last lines
    have no ending, get one mark for the whole notebook).  Control
    characters in `path` are escaped, so that each header stays one line.
    """
    import difflib  # only for --diff

    path = printable(path)
    lines = []
    for line in difflib.unified_diff(
        split_lines(before),
        split_lines(after),
        fromfile=f"{path}\t(original)",
        tofile=f"{path}\t(aligned)",
    ):
        if line.endswith("\r"):
            line += "\n"
        elif not line.endswith("\n"):
            line += "\n\\ No newline at end of file\n" if mark_last_line else "\n"
        lines.append(line)
    return "".join(lines)


_DIFF_LINE = re.compile(r"[^\n]*\n|[^\n]+\Z")


def colour_diff(diff: str) -> str:
    """Add terminal colours to the lines of a unified diff."""
    out = []
    for line in _DIFF_LINE.findall(diff):
        body = line.rstrip("\n")
        end = line[len(body):]
        if body.startswith(("+++", "---")):
            colour = _COLOURS["header"]
        elif body.startswith("@@"):
            colour = _COLOURS["hunk"]
        elif body.startswith("+"):
            colour = _COLOURS["+"]
        elif body.startswith("-"):
            colour = _COLOURS["-"]
        else:
            out.append(line)
            continue
        out.append(colour + body + _RESET + end)
    return "".join(out)


# Changed runs this close, with no blank line between them, are one block:
# the widest line of an aligned section is often the one that stays as it was.
_JOIN_GAP = 2


def changed_blocks(before: str, after: str) -> List[Tuple[int, int]]:
    """The blocks of `before` that `after` changes, as (first, last) line
    numbers, 1-based and inclusive, in order.

    Each run of changed lines is a block (lines added before a line count
    as changing it), and two runs separated by at most two unchanged lines,
    none of them blank, make one.
    """
    lines = split_lines(before)
    blocks: List[Tuple[int, int]] = []
    for edit in line_edits(before, after):
        first = edit.start + 1
        last = max(edit.end, first)
        first, last = min(first, max(len(lines), 1)), min(last, max(len(lines), 1))
        if blocks:
            previous_first, previous_last = blocks[-1]
            between = lines[previous_last:first - 1]
            if (first - previous_last - 1 <= _JOIN_GAP
                    and not any(line.strip() == "" for line in between)):
                blocks[-1] = (previous_first, max(previous_last, last))
                continue
        blocks.append((first, last))
    return blocks
