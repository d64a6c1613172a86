"""Fence styles: how the aligned blocks are protected from code formatters.

The aligner fences a block with its own comment lines, "#", thirteen spaces,
then "fmt: off" or "fmt: on".  ruff's formatter honours those, but Black only
honours "# fmt: off" and "# fmt: on" spelled with a single space.  The black
style rewrites the fence lines the aligner added, and only those, into that
spelling at the same indentation.
"""
from __future__ import annotations

import difflib
import re
from typing import List

FENCE_STYLES = ("module", "black")

MODULE_FENCES = {
    "#             fmt: off": "# fmt: off",
    "#             fmt: on": "# fmt: on",
}


# A line with its ending, as Python's reader splits source: CR LF, CR or LF.
_LINE = re.compile(r"[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+\Z")


def split_lines(text: str) -> List[str]:
    """The lines of `text`, each with its line ending."""
    return _LINE.findall(text)


def _fence_text(line: str) -> str:
    return line.lstrip(" \t").rstrip("\r\n")


def is_module_fence(line: str) -> bool:
    return _fence_text(line) in MODULE_FENCES


def _to_black(line: str) -> str:
    ending = line[len(line.rstrip("\r\n")):]
    body = _fence_text(line)
    indent = line[: len(line) - len(body) - len(ending)]
    return indent + MODULE_FENCES[body] + ending


def added_fence_indexes(source_lines: List[str], result_lines: List[str]) -> List[int]:
    """Indexes of the result's fence lines that are not lines of the source.

    The result is matched against the source line by line; a fence line in
    the result counts as the source's own when it pairs with an equal line of
    the source, so a fence the user wrote stays untouched.
    """
    matcher = difflib.SequenceMatcher(None, source_lines, result_lines, autojunk=False)
    added: List[int] = []
    for tag, a_start, a_end, b_start, b_end in matcher.get_opcodes():
        if tag == "equal":
            continue
        unmatched = list(source_lines[a_start:a_end])
        for index in range(b_start, b_end):
            line = result_lines[index]
            if not is_module_fence(line):
                continue
            if line in unmatched:
                unmatched.remove(line)
            else:
                added.append(index)
    return added


def apply_fence_style(source: str, result: str, style: str) -> str:
    """Rewrite the fences the aligner added to `result` in the given style."""
    if style == "module":
        return result
    if style != "black":
        raise ValueError(f"unknown fence style {style!r}; use one of {FENCE_STYLES}")
    result_lines = split_lines(result)
    indexes = added_fence_indexes(split_lines(source), result_lines)
    if not indexes:
        return result
    for index in indexes:
        result_lines[index] = _to_black(result_lines[index])
    return "".join(result_lines)
