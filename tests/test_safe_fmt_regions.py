"""`# fmt: off` regions are copied through, and fenced output is a fixed point."""

import pytest

import _zorbel

tok = _zorbel.PythonLineTokenizer()

OFF = "#             fmt: off"
ON = "#             fmt: on"


@pytest.mark.parametrize(
    "lines, expected",
    [
        # the region, both marker lines included, is copied without trailing
        # white space; lines after it are aligned again
        (["# fmt: off", "a = 1   ", "bb  =  2", "# fmt: on  ", "a = 1", "bb = 2"],
         ["# fmt: off", "a = 1", "bb  =  2", "# fmt: on", OFF, "a  = 1", "bb = 2", ON]),
        # any indentation, any spaces or tabs after `#` and after `fmt:`
        (["    #fmt:off", "a = 1", "bb = 2", "\t#  fmt:\ton"], ["    #fmt:off", "a = 1", "bb = 2", "\t#  fmt:\ton"]),
        # the module's own fences count
        (["  " + OFF, "  a = 1", "  bb = 2", "  " + ON], ["  " + OFF, "  a = 1", "  bb = 2", "  " + ON]),
        # a region without `# fmt: on` runs to the end of the input
        (["a = 1", "bb = 2", "# fmt: off", "c = 3", "dd = 4"],
         [OFF, "a  = 1", "bb = 2", ON, "# fmt: off", "c = 3", "dd = 4"]),
        # a one-line statement inside a region is not fenced again
        (["# fmt: off", "if x: y", "# fmt: on"], ["# fmt: off", "if x: y", "# fmt: on"]),
        # a marker line inside a string is string content
        (["s = '''", "# fmt: off", "'''", "a = 1", "bb = 2"],
         ["s = '''", "# fmt: off", "'''", OFF, "a  = 1", "bb = 2", ON]),
        (["# fmt: off", "s = '''", "# fmt: on", "'''", "a = 1", "# fmt: on", "a = 1", "bb = 2"],
         ["# fmt: off", "s = '''", "# fmt: on", "'''", "a = 1", "# fmt: on", OFF, "a  = 1", "bb = 2", ON]),
        # string lines in a region keep their trailing white space
        (["# fmt: off", "s = '''  ", "  '''", "# fmt: on"], ["# fmt: off", "s = '''  ", "  '''", "# fmt: on"]),
        # other comments, and markers after code, start no region
        (["# fmt: skip", "a = 1  # fmt: off", "bb = 2  # fmt: off"],
         ["# fmt: skip", OFF, "a  = 1 # fmt: off", "bb = 2 # fmt: off", ON]),
        (["# fmt: offside", "a = 1", "bb = 2"], ["# fmt: offside", OFF, "a  = 1", "bb = 2", ON]),
        # a marker line closes the open group like a non-matching line
        (["a = 1", "bb = 2", "# fmt: off"], [OFF, "a  = 1", "bb = 2", ON, "# fmt: off"]),
    ],
)
def test_fmt_off_regions_are_copied(lines, expected):
    assert tok.reformat_lines(lines, True) == expected


def test_region_is_copied_without_fences_too():
    lines = ["# fmt: off", "a = 1   ", "bb = 2", "# fmt: on"]
    assert tok.reformat_lines(lines) == ["# fmt: off", "a = 1", "bb = 2", "# fmt: on"]


SOURCES = [
    "a = 1\nbb = 2\n\nccc = 3\n",
    "if x: y\nz = 1\n",
    # lone lines whose trailing white space kept them apart in the first run
    "a = 1          \nbb = 2\n",
    "a = 1  # c   \nbb = 2  # c\n",
    "def f():\n    a = 1\n    bb = 2\n    return a\n",
    "x = [\n    1, 2,\n    3, 4,\n]\n",
    's = """\n  a = 1\n  bb = 2\n"""\na = 1\nbb = 2\n',
    "a = 1 + \\\n  2\nbb = 2 + \\\n  3\n",
    "a = 0x1F\nbb = 1_000\nccc = r'x'\n",
]


@pytest.mark.parametrize("source", SOURCES)
def test_second_run_over_fenced_output_changes_nothing(source):
    once = tok.reformat_buffer(source, True)
    assert tok.reformat_buffer(once, True) == once


def test_length_window_ignores_trailing_white_space():
    # 5 and 16 bytes apart as written, 5 and 6 bytes without the trailing spaces
    assert tok.reformat_lines(["a = 1" + " " * 11, "bb = 2"]) == ["a  = 1", "bb = 2"]
    assert tok.reformat_lines(["a = 1", "bb = 22222222222" + " " * 3]) == ["a = 1", "bb = 22222222222"]
