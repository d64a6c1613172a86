"""Unified diffs of the source against the aligned result, with colour on request."""
from __future__ import annotations

import re

from zorbel.escaping import printable
from zorbel.text_edits import split_lines

_RESET = "\033[0m"
_COLOURS = {
    "header": "\033[1m",  # bold
    "hunk": "\033[36m",  # cyan
    "+": "\033[32m",  # green
    "-": "\033[31m",  # red
}


def unified_diff(before: str, after: str, path: str) -> str:
    """A unified diff with three lines of context; empty when equal.

    Lines end where Python ends them (CR LF, CR or LF), and each line of
    the diff ends with LF: a line that ends with a lone CR keeps it before
    the LF, and only a last line without any ending is marked as such.
    Control characters in `path` are escaped, so that each header stays
    one line.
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
            line += "\n\\ No newline at end of file\n"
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
