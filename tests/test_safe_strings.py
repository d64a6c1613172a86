"""Lines that touch a string literal or a line continuation are copied as they stand."""

import pytest

import _zorbel

tok = _zorbel.PythonLineTokenizer()

OFF = "#             fmt: off"
ON = "#             fmt: on"


@pytest.mark.parametrize(
    "lines, expected",
    [
        # a docstring's body is not code: no re-spacing, no alignment, no fences
        (['"""Doc.', "", "x = 1", "yy = 2", "for each item: process it", '"""'],
         ['"""Doc.', "", "x = 1", "yy = 2", "for each item: process it", '"""']),
        # doctest lines, trailing white space and blank lines with spaces are kept
        (["s = '''", ">>> x = 1   ", "   ", "'''  "], ["s = '''", ">>> x = 1   ", "   ", "'''  "]),
        # the closing line ends the string; the rest of it is still copied
        (['x = """a', 'b""" + y', "a = 1", "bb = 2"],
         ['x = """a', 'b""" + y', OFF, "a  = 1", "bb = 2", ON]),
        # a one-quoted string continued by a backslash at the end of the line
        (["s = 'abc\\", "def'", "a = 1", "bb = 2"], ["s = 'abc\\", "def'", OFF, "a  = 1", "bb = 2", ON]),
        # the other quote, an escaped quote and a comment do not close or open
        (['s = """it\'s \\""" # no', 'end"""'], ['s = """it\'s \\""" # no', 'end"""']),
        # a quote after any prefix opens a string
        (["s = rb'''x", "y   '''"], ["s = rb'''x", "y   '''"]),
        (["s = Rf'''x", "y   '''"], ["s = Rf'''x", "y   '''"]),
        # a quote inside a comment opens nothing
        (["a = 1  # don't", "bb = 2  # don't"], [OFF, "a  = 1 # don't", "bb = 2 # don't", ON]),
        # strings closed on their line leave the next line alone
        (["a = '''x'''", "bb = '''y'''"], [OFF, "a  = '''x'''", "bb = '''y'''", ON]),
        # a string that the line neither closes nor continues ends with it
        (["a = 'x", "a = 1", "bb = 2"], ["a = 'x", OFF, "a  = 1", "bb = 2", ON]),
        # lines of one string are copied even where a fence would go
        (["if x: s = '''", "if y: z'''"], ["if x: s = '''", "if y: z'''"]),
    ],
)
def test_lines_touching_strings_are_copied(lines, expected):
    assert tok.reformat_lines(lines, True) == expected


@pytest.mark.parametrize(
    "lines, expected",
    [
        # the line with the backslash and the line after it are copied
        (["x = 1 + \\", "    2", "a = 1", "bb = 2"], ["x = 1 + \\", "    2", OFF, "a  = 1", "bb = 2", ON]),
        # a chain of continuations
        (["x = 1 + \\", "  2 + \\", "  3   ", "y = 4"], ["x = 1 + \\", "  2 + \\", "  3   ", "y = 4"]),
        # a group before the backslash line is closed and fenced before it
        (["a = 1", "bb = 2", "ccc = 3 \\", "  + 4"], [OFF, "a  = 1", "bb = 2", ON, "ccc = 3 \\", "  + 4"]),
        # a one-line statement after a backslash is not fenced
        (["assert x, \\", "if y: z"], ["assert x, \\", "if y: z"]),
        # a backslash in a comment or not at the end continues nothing
        (["a = 1  # \\", "bb = 2  # \\"], [OFF, "a  = 1 # \\", "bb = 2 # \\", ON]),
        (["a = b \\ c", "dd = e \\ f"], [OFF, "a  = b \\ c", "dd = e \\ f", ON]),
        # a backslash inside a string closed on the line continues nothing
        (["a = '\\\\'", "bb = '\\\\'"], [OFF, "a  = '\\\\'", "bb = '\\\\'", ON]),
    ],
)
def test_continuation_lines_are_copied(lines, expected):
    assert tok.reformat_lines(lines, True) == expected


def test_only_a_final_carriage_return_goes():
    lines = ["s = '''a \r", " \r", "b\t'''\r", "x = 1 \\\r", "  + 2\r"]
    assert tok.reformat_lines(lines) == ["s = '''a ", " ", "b\t'''", "x = 1 \\", "  + 2"]


def test_string_state_runs_across_the_buffer():
    src = 'def f():\n    """Doc:\n\n    a = 1\n    bb = 2\n    """\n    a = 1\n    bb = 2\n'
    assert tok.reformat_buffer(src, True) == (
        'def f():\n    """Doc:\n\n    a = 1\n    bb = 2\n    """\n'
        "    " + OFF + "\n    a  = 1\n    bb = 2\n    " + ON + "\n"
    )


def test_each_call_starts_outside_any_string():
    assert tok.reformat_lines(["s = '''"]) == ["s = '''"]
    assert tok.reformat_lines(["a = 1", "bb = 2"]) == ["a  = 1", "bb = 2"]
