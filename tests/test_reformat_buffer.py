"""Reformatting a whole text: splitting it into lines and joining the result."""

import pytest

OFF = "#             fmt: off"
ON = "#             fmt: on"

FLAGS = [(False, False), (True, False), (False, True), (True, True)]


def split_lines(text):
    """Lines as a line-reading loop over the text gives them: the line feed
    ends a line, and a final line feed starts no further one."""
    if not text:
        return []
    lines = text.split("\n")
    if text.endswith("\n"):
        lines.pop()
    return lines


SAMPLES = [
    "",
    "\n",
    "\n\n\n",
    "x = 1",
    "x = 1\n",
    "x = 1\nyy = 2",
    "x = 1\nyy = 2\n\n",
    "x = 1\r\nyy = 2\r\n",
    "if x: pass\r\n\r\n",
    "  \t\n\t\n",
    "a\x00b\nc = '\x00'\n",
    "host = 'localhost'\nport_name = 'http'\nuser = 'admin'\n\n"
    "width = 640\nheight = 480\nmax_depth = 16\n\n"
    "COLORS = {\n    'red': (255, 0, 0),\n    'green': (0, 255, 0),\n"
    "    'dark_blue': (0, 0, 139),\n}\n\n\n"
    "def area(width, height=1):\n    if width < 0: return 0\n"
    "    total = width * height\n    return total\n",
    "class A:\n\tdef f(self, a=1): return a\n\tdef gg(self, b=2): return b\n",
    "café = 1\nπ = 22\nname = f'{café}'  # ü\n",
]


@pytest.mark.parametrize(
    "code, expected",
    [
        ("", ""),
        ("\n", "\n"),
        ("\n\n", "\n\n"),
        ("x = 1\nyy = 2", "x  = 1\nyy = 2\n"),  # no final line feed: one is added
        ("x = 1\nyy = 2\n", "x  = 1\nyy = 2\n"),
        ("x = 1\n\n", "x = 1\n\n"),  # two final line feeds keep the empty last line
        ("x = 1\n\n\n", "x = 1\n\n\n"),
        ("\nx = 1", "\nx = 1\n"),
        ("x = 1   \n", "x = 1\n"),
        # CR LF: the carriage return stays in its line and goes as white space.
        ("x = 1\r\nyy = 2\r\n", "x  = 1\nyy = 2\n"),
        ("x = 1\r\n", "x = 1\n"),
        ("s = 'a\rb'\r\n", "s = 'a\rb'\n"),  # a carriage return inside a line stays
        ("x = 1\ry = 2\n", "x = 1\ry = 2\n"),  # and never separates lines
        ("a\x00b\n", "a\x00b\n"),
    ],
)
def test_split_and_join(tok, code, expected):
    assert tok.reformat_buffer(code) == expected


@pytest.mark.parametrize("add_fmt_tag, debug", FLAGS)
def test_empty_text_gives_empty_text(tok, capfd, add_fmt_tag, debug):
    assert tok.reformat_buffer("", add_fmt_tag, debug) == ""
    assert capfd.readouterr().out == ""


def test_fences_around_blocks(tok):
    code = "x = 1\nyy = 2\n\nif a: b\nz = 3\n"
    assert tok.reformat_buffer(code, True) == "\n".join(
        [OFF, "x  = 1", "yy = 2", ON, "", OFF, "if a: b", ON, "z = 3", ""]
    )
    assert tok.reformat_buffer(code) == "\n".join(
        ["x  = 1", "yy = 2", "", OFF, "if a: b", ON, "z = 3", ""]
    )


@pytest.mark.parametrize("add_fmt_tag, debug", FLAGS)
@pytest.mark.parametrize("code", SAMPLES)
def test_equals_join_of_reformat_lines(tok, capfd, code, add_fmt_tag, debug):
    lines = tok.reformat_lines(split_lines(code), add_fmt_tag, debug)
    lines_trace = capfd.readouterr().out
    text = tok.reformat_buffer(code, add_fmt_tag, debug)
    assert text == "".join(line + "\n" for line in lines)
    assert capfd.readouterr().out == lines_trace


def test_debug_trace_numbers_split_lines(tok, capfd):
    text = tok.reformat_buffer("a = 1\n\t\nbb = 2", debug=True)
    assert text == "a = 1\n\nbb = 2\n"
    assert capfd.readouterr().out == "reformat 0a = 1\nreformat 1\t\nreformat 2bb = 2\n"
