"""Form feeds and lone carriage returns: bytes that Python reads as layout.

A form feed in a line's leading white space sets Python's indentation column
back to zero, and a line of only a form feed is a page break; a carriage
return ends a line for Python wherever it stands.  Lines holding them are
copied through as they are, so neither re-spacing nor trimming moves a
statement into or out of a block or joins two lines into one.
"""
from __future__ import annotations

import ast
import re

import pytest

import _zorbel
import zorbel

from cli_helpers import run_zorbel

# Inside an `if`, lines whose indentation holds a form feed stand at column
# zero for Python: they end the `if` block.
FF_INDENT = "if a:\n    b = 1\n    \fx = 1\n    \fyy = 2\n"

CASES = [
    pytest.param("x = 1\n\f\nlong_name = 22\n", "x = 1\n\f\nlong_name = 22\n", id="page break kept"),
    pytest.param(
        "x = 1\nlong_name = 22\n\f\ny = 3\n", "x         = 1\nlong_name = 22\n\f\ny = 3\n",
        id="page break ends the group before it",
    ),
    pytest.param("  \f  \nx = 1\n", "  \f  \nx = 1\n", id="page break among spaces kept as it is"),
    pytest.param(FF_INDENT, FF_INDENT, id="form feed in the indentation"),
    pytest.param("\fx = 1\n\fyy = 2\n", "\fx = 1\n\fyy = 2\n", id="form feed before the first token"),
    pytest.param(
        "def f():\n    a = 1\n    \f\n    bb = 2\n", "def f():\n    a = 1\n    \f\n    bb = 2\n",
        id="indented page break inside a block",
    ),
]


def same_program(a, b):
    return ast.dump(ast.parse(a)) == ast.dump(ast.parse(b))


def skip_unless_parsed(source):
    """Some parsers (PyPy's) reject a form feed where CPython's resets the
    indentation; there the case says nothing."""
    try:
        ast.parse(source)
    except SyntaxError:
        pytest.skip("this interpreter's parser rejects the input")


@pytest.mark.parametrize("text, expected", CASES)
@pytest.mark.parametrize("fences", [False, True])
@pytest.mark.parametrize("style", ["grid", "pep8"])
def test_form_feed_lines_are_copied_through(text, expected, fences, style):
    skip_unless_parsed(text)
    result = zorbel.align(text, fences=fences, style=style)
    if style == "grid" and not fences:
        assert result == expected
    # A page-break line comes back as it stands, ending included.
    for line in re.findall(r"[^\r\n]*(?:\r\n|\r|\n)", text):
        if line.strip(" \t\r\n") == "\f":
            assert line in result
    assert same_program(result, text)
    for line in text.splitlines(keepends=True):
        if "\f" in line:
            assert line in result


@pytest.mark.parametrize("text, expected", CASES)
def test_the_class_copies_form_feed_lines_through(tok, text, expected):
    assert tok.reformat_buffer(text) == expected


@pytest.mark.parametrize(
    "text, expected",
    [
        pytest.param("x = 1\r-1\ny = 2\r-2\n", "x = 1\r-1\ny = 2\r-2\n", id="lone CR ends Python's line"),
        pytest.param(
            "a = 1\nbb = 2\nx = 1\r-1\nccc = 3\ndddd = 4\n",
            "a  = 1\nbb = 2\nx = 1\r-1\nccc  = 3\ndddd = 4\n",
            id="and ends the group",
        ),
        pytest.param("x = 1\r\nyy = 2\r\n", "x  = 1\nyy = 2\n", id="a final CR is a CR LF line end"),
    ],
)
def test_the_class_copies_lines_with_an_inner_cr_through(tok, text, expected):
    assert tok.reformat_buffer(text) == expected
    assert tok.reformat_lines(text.split("\n")[:-1]) == expected.split("\n")[:-1]


@pytest.mark.parametrize("text", ["x = 1\r-1\ny = 2\r-2\n", "x = 1\r-1\ry = 2\r-2\r"])
def test_align_reads_a_lone_cr_as_python_does(text):
    result = _zorbel.align(text)
    assert same_program(result, text)


@pytest.mark.parametrize(
    "data",
    [
        pytest.param(FF_INDENT.encode(), id="form feed in the indentation"),
        pytest.param(b"x = 1\n\x0c\nlong_name = 22\n", id="page break"),
        pytest.param(b"x = 1\r-1\ny = 2\r-2\n", id="lone CR"),
    ],
)
@pytest.mark.parametrize("fast", [False, True])
def test_the_command_keeps_the_program(tmp_path, data, fast):
    skip_unless_parsed(data)
    target = tmp_path / "t.py"
    target.write_bytes(data)
    result = run_zorbel(*(["--fast"] if fast else []), "t.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    new = target.read_bytes()
    assert ast.dump(ast.parse(new)) == ast.dump(ast.parse(data))
    assert [line for line in data.split(b"\n") if b"\x0c" in line] == [
        line for line in new.split(b"\n") if b"\x0c" in line
    ]
