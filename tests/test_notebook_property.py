"""Generated notebooks: cells that mix IPython lines, strings spanning lines
whose lines look like code or magics, dicts and blocks, with LF, CR LF or
CR line ends, in every JSON spelling zorbel writes back.

Whatever the cells, a changed cell differs from its original only by
spaces outside string literals, its IPython lines stay byte for byte, and a
second run changes nothing.
"""
from __future__ import annotations

import json
from typing import List, Tuple

import pytest

import zorbel
from zorbel.notebook import align_notebook

hypothesis = pytest.importorskip("hypothesis")
from hypothesis import HealthCheck, example, given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

NAMES = st.sampled_from(["x", "yy", "long_name", "a", "bbbbbb", "value_2"])
VALUES = st.sampled_from(["1", "22", "f(x)", "[1, 2]", "'a  =  b'", '"c = d?"', "None"])
MAGICS = st.sampled_from([
    "%time f()", "%matplotlib inline", "!ls -l", "!echo 'it''s'", "len?", "?len",
    "obj.attr??", "files = !ls", "x = %env HOME", "%load_ext sql",
])
# Lines inside a string literal that look like code, magics or help.
INSIDE = st.sampled_from([
    "a = 1", "bbb = 2", "long_name = 3", "x = 1  # still text", "a = 1", "bbb = 2",
    "%d items", "!not a shell line", "why?", "  k  =  v", "# not a comment", "?",
])


# A piece of a cell: its lines, and for each whether it must stay byte for
# byte (an IPython line, or a line a string literal runs through).
Piece = List[Tuple[str, bool]]


@st.composite
def assignment(draw) -> Piece:
    return [(f"{draw(NAMES)} = {draw(VALUES)}", False)]


@st.composite
def magic(draw) -> Piece:
    return [(draw(MAGICS), True)]


@st.composite
def long_string(draw) -> Piece:
    quote = draw(st.sampled_from(['"""', "'''"]))
    prefix = draw(st.sampled_from(["", "f", "r", "b"]))
    opening = f"{draw(NAMES)} = {prefix}{quote}" + draw(
        st.sampled_from(["Shall we?", "ok?", "why?", "x = 1", ""]))
    inner = draw(st.lists(INSIDE, min_size=1, max_size=3))
    closing = f"{draw(st.sampled_from(['', 'end = 2']))}{quote}" + draw(
        st.sampled_from(["  # right?", "  # sure?", " if ok else x?", "", " % n"]))
    return ([(opening, True)] + [(line, True) for line in inner] + [(closing, True)])


@st.composite
def dict_rows(draw) -> Piece:
    keys = draw(st.lists(st.sampled_from(["'a'", "'bbb'", "'long_key'"]), min_size=1,
                         max_size=3))
    return ([("d = {", False)] + [(f"    {key}: {draw(VALUES)},", False) for key in keys]
            + [("}", False)])


@st.composite
def block(draw) -> Piece:
    body = draw(st.lists(st.one_of(assignment(), magic()), min_size=1, max_size=3))
    return [("if x:", False)] + [("    " + line, kept) for piece in body for line, kept in piece]


PIECES = st.one_of(assignment(), assignment(), magic(), magic(), long_string(), long_string(),
                   dict_rows(), block(),
                   st.just([("# a comment?", False)]), st.just([("", False)]))


@st.composite
def cell(draw) -> Tuple[str, List[bool]]:
    pieces = draw(st.lists(PIECES, min_size=1, max_size=8))
    ending = draw(st.sampled_from(["\n", "\r\n", "\r"]))
    lines = [line for piece in pieces for line in piece]
    text = ending.join(line for line, _ in lines)
    if draw(st.booleans()):
        text += ending
    return text, [kept for _, kept in lines]


@st.composite
def notebook(draw):
    cells = draw(st.lists(cell(), min_size=1, max_size=4))
    as_lines = draw(st.booleans())
    book = {
        "cells": [
            {"cell_type": "code", "execution_count": None, "metadata": {}, "outputs": [],
             "source": text.splitlines(keepends=True) if as_lines else text}
            for text, _ in cells
        ],
        "metadata": {"kernelspec": {"name": "python3", "language": "python",
                                    "display_name": "Python 3"}},
        "nbformat": 4,
        "nbformat_minor": 5,
    }
    spelling = draw(st.sampled_from([
        {"indent": 1}, {"indent": 2}, {"indent": "\t"}, {"indent": 0},
        {"separators": (",", ":")}, {},
    ]))
    if "indent" in spelling:
        spelling["separators"] = (",", ": ")
    data = json.dumps(book, ensure_ascii=draw(st.booleans()), **spelling)
    if draw(st.booleans()):
        data = data.replace("\n", "\r\n")
    data += draw(st.sampled_from(["", "\n", "\r\n", " \n"]))
    return data.encode(), [kept for _, kept in cells]


def aligner(text):
    return zorbel.align(text)


def _lines(text: str) -> List[str]:
    # The cell's own line ends: the generated ones, LF, CR LF or CR.
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def _one_cell(text: str, kept: List[bool]) -> Tuple[bytes, List[List[bool]]]:
    book = {"cells": [{"cell_type": "code", "execution_count": None, "id": "c1",
                       "metadata": {}, "outputs": [], "source": text}],
            "metadata": {}, "nbformat": 4, "nbformat_minor": 5}
    return (json.dumps(book, indent=1) + "\n").encode(), [kept]


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(notebook())
# A string whose opening and closing lines end like help lines.
@example(_one_cell('%load_ext sql\nprompt = """Shall we?\na = 1\nbbb = 2\n"""  # is this right?\n'
                   'print(prompt)\n', [True, True, True, True, True, False, False]))
def test_a_notebook_changes_only_by_spaces_outside_strings(generated):
    data, kept = generated
    result = align_notebook(data, aligner)
    assert not result.skipped, result.skipped
    old_cells = json.loads(data)["cells"]
    new_cells = json.loads(result.data)["cells"]
    assert len(old_cells) == len(new_cells)
    changed = {number for number, _, _ in result.cells}
    for number, (old, new, fixed) in enumerate(zip(old_cells, new_cells, kept), 1):
        assert {k: v for k, v in old.items() if k != "source"} == {
            k: v for k, v in new.items() if k != "source"}
        old_text, new_text = "".join(old["source"]), "".join(new["source"])
        assert (old_text != new_text) == (number in changed)
        assert type(old["source"]) is type(new["source"])
        old_lines, new_lines = _lines(old_text), _lines(new_text)
        assert len(old_lines) == len(new_lines)
        assert old_text.count("\r") == new_text.count("\r")
        for old_line, new_line, stays in zip(old_lines, new_lines, fixed + [False]):
            if stays:
                assert new_line == old_line
            else:
                assert new_line.replace(" ", "") == old_line.replace(" ", "")
                # The string literals of a line of code stay whole.
                for literal in ("'a  =  b'", '"c = d?"'):
                    assert new_line.count(literal) == old_line.count(literal)
    assert align_notebook(result.data, aligner).data == result.data
