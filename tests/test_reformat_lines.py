"""Grouping lines and writing each group: aligned blocks, lone lines, fences,
blank lines and the debug trace."""

import pytest

OFF = "#             fmt: off"
ON = "#             fmt: on"


def fenced(lines, indent=""):
    return [indent + OFF, *lines, indent + ON]


def assignment(length):
    """A line `name = 1` of the given byte length (at least 5)."""
    return "v" * (length - 4) + " = 1"


# --- aligned blocks ----------------------------------------------------------


@pytest.mark.parametrize(
    "lines, expected",
    [
        (["x = 1", "long_name = 22"], ["x         = 1", "long_name = 22"]),
        (["x=1", "yy  =   2"], ["x  = 1", "yy = 2"]),  # spacing is rebuilt
        (
            ["    foo(a, b)", "    barbaz(c, dd)", "    q(xx, y)"],
            ["    foo   (a , b )", "    barbaz(c , dd)", "    q     (xx, y )"],
        ),
        (["a = 1  # same", "bbb = 22 # same"], ["a   = 1  # same", "bbb = 22 # same"]),
        (["x = f'a'", "yy = 'bc'"], ["x  = f'a'", "yy = 'bc'"]),
        (["def f(a=1): pass", "def gg(b=22): pass"], ["def f (a=1 ): pass", "def gg(b=22): pass"]),
        (["pass", "pass"], ["pass", "pass"]),
        (["\tx = 1", "\tyy = 2"], ["\tx  = 1", "\tyy = 2"]),
        (["x = 1   ", "yy = 2\t"], ["x  = 1", "yy = 2"]),
        (["x = 1\n", "yy = 2"], ["x  = 1", "yy = 2"]),  # a left-over line feed is white space
        # Widths count bytes: "π" is filled to the five bytes of "café".
        (["café = 1", "π = 22"], ["café = 1", "π    = 22"]),
    ],
)
def test_aligned_blocks(tok, lines, expected):
    assert tok.reformat_lines(lines) == expected
    assert tok.reformat_lines(lines, add_fmt_tag=True) == fenced(
        expected, lines[0][: len(lines[0]) - len(lines[0].lstrip(" \t"))]
    )


def test_block_of_one_line_statements_is_fenced_only_on_request(tok):
    lines = ["if a: x = 1", "if bb: y = 2"]
    aligned = ["if a : x = 1", "if bb: y = 2"]
    assert tok.reformat_lines(lines) == aligned
    assert tok.reformat_lines(lines, True) == fenced(aligned)


# --- lone lines --------------------------------------------------------------


@pytest.mark.parametrize("add_fmt_tag", [False, True])
@pytest.mark.parametrize(
    "lines, expected",
    [
        (["x=1   "], ["x=1"]),  # copied through, only trailing white space goes
        (["  a  =  f( b )\t \r"], ["  a  =  f( b )"]),
        (["if x:"], ["if x:"]),
        (["if x:  # note"], ["if x:  # note"]),
        (["try: pass"], ["try: pass"]),
        (["if x: return y"], fenced(["if x: return y"])),
        (["    if x: return y  "], fenced(["    if x: return y"], "    ")),
        (["\telse: pass"], fenced(["\telse: pass"], "\t")),
        (["class A(B): pass"], fenced(["class A(B): pass"])),
        (["\r"], [""]),  # not blank, but nothing is left of it
        (["café  =  'ü'  "], ["café  =  'ü'"]),
    ],
)
def test_lone_lines(tok, lines, expected, add_fmt_tag):
    assert tok.reformat_lines(lines, add_fmt_tag) == expected


# --- fences around blocks ----------------------------------------------------


BLOCK = ["x = 1", "yy = 2"]
ALIGNED = ["x  = 1", "yy = 2"]


@pytest.mark.parametrize(
    "lines, plain, with_fences",
    [
        (BLOCK, ALIGNED, fenced(ALIGNED)),  # closed by the end of the input
        (BLOCK + ["", "z = 3"], ALIGNED + ["", "z = 3"], fenced(ALIGNED) + ["", "z = 3"]),  # by a blank line
        (BLOCK + ["  \t"], ALIGNED + [""], fenced(ALIGNED) + [""]),
        (BLOCK + ["f(z)"], ALIGNED + ["f(z)"], fenced(ALIGNED) + ["f(z)"]),  # by a non-matching line
        (
            BLOCK + ["if a: b"],
            ALIGNED + fenced(["if a: b"]),
            fenced(ALIGNED) + fenced(["if a: b"]),
        ),
        (
            BLOCK + ["", *BLOCK],
            ALIGNED + [""] + ALIGNED,
            fenced(ALIGNED) + [""] + fenced(ALIGNED),
        ),
        (
            ["    x = 1", "    yy = 2", ""],
            ["    x  = 1", "    yy = 2", ""],
            fenced(["    x  = 1", "    yy = 2"], "    ") + [""],
        ),
        (["\r", "\r"], ["", ""], fenced(["", ""])),  # empty patterns group too
    ],
)
def test_fences_on_request(tok, lines, plain, with_fences):
    assert tok.reformat_lines(lines) == plain
    assert tok.reformat_lines(lines, add_fmt_tag=True) == with_fences


# --- grouping ----------------------------------------------------------------


@pytest.mark.parametrize("add_fmt_tag", [False, True])
def test_window_is_measured_from_first_line(tok, add_fmt_tag):
    # 20, 30 and 10 bytes: the last two differ by 20 but each is within 10 of
    # the first.
    lines = [assignment(20), assignment(30), assignment(10)]
    aligned = ["v" * n + " " * (26 - n) + " = 1" for n in (16, 26, 6)]
    expected = fenced(aligned) if add_fmt_tag else aligned
    assert tok.reformat_lines(lines, add_fmt_tag) == expected


@pytest.mark.parametrize("add_fmt_tag", [False, True])
def test_line_beyond_window_of_first_line_starts_new_group(tok, add_fmt_tag):
    # 20, 30 and 31 bytes: the third is 1 byte longer than the second but 11
    # longer than the first.
    lines = [assignment(20), assignment(30), assignment(31)]
    block = ["v" * 16 + " " * 10 + " = 1", assignment(30)]
    expected = (fenced(block) if add_fmt_tag else block) + [assignment(31)]
    assert tok.reformat_lines(lines, add_fmt_tag) == expected


@pytest.mark.parametrize(
    "first, second, grouped",
    [
        (assignment(5), assignment(15), True),
        (assignment(15), assignment(5), True),
        (assignment(5), assignment(16), False),
        (assignment(16), assignment(5), False),
    ],
)
def test_length_window_is_ten_bytes_either_way(tok, first, second, grouped):
    out = tok.reformat_lines([first, second])
    if grouped:
        width = max(len(first), len(second)) - 4
        assert out == [first[:-4].ljust(width) + " = 1", second[:-4].ljust(width) + " = 1"]
    else:
        assert out == [first, second]


def test_length_window_counts_bytes(tok):
    # 5 bytes against 14, then against 16: only the second pair is more than
    # 10 bytes apart, though both are within 10 characters.
    assert tok.reformat_lines(["a = 1", "ééééé = 1"]) == ["a          = 1", "ééééé = 1"]
    assert tok.reformat_lines(["a = 1", "éééééé = 1"]) == ["a = 1", "éééééé = 1"]


@pytest.mark.parametrize(
    "lines",
    [
        ["\tx = 1", "    yy = 2"],
        ["    x = 1", "\tyy = 2"],
        ["    x = 1", "        yy = 2"],
        ["x = 1", " yy = 2"],
        ["  \tx = 1", "\t  yy = 2"],
    ],
)
def test_different_indentation_never_groups(tok, lines):
    assert tok.reformat_lines(lines) == lines
    assert tok.reformat_lines(lines, True) == lines


@pytest.mark.parametrize(
    "lines",
    [
        ["x = None", "y = 1"],  # keyword against number
        ["x = 1", "y += 1"],  # operator
        ["f(a)", "f[a]"],  # bracket
        ["x = 1  # a", "y = 2  # b"],  # comment text
        ["x = 1", "y = 2  # b"],  # a trailing comment is one more token
        ["f(a)", "f(a, b)"],  # token count
        ["x = 'a'", "y = b"],  # string against identifier
        ["x = 1", "y = b"],  # number against identifier
        ["# one", "# two"],
        ["x = True", "y = False"],
    ],
)
def test_different_patterns_never_group(tok, lines):
    assert tok.reformat_lines(lines) == lines


# --- blank lines -------------------------------------------------------------


@pytest.mark.parametrize(
    "lines, plain, with_fences",
    [
        ([], [], []),
        ([""], [""], [""]),
        (["", "", ""], ["", "", ""], ["", "", ""]),
        (["  ", "\t", " \t "], ["", "", ""], ["", "", ""]),
        (["x = 1", "", "", "yy = 2"], ["x = 1", "", "", "yy = 2"], ["x = 1", "", "", "yy = 2"]),
        (["", "x = 1", "yy = 2", ""], ["", "x  = 1", "yy = 2", ""], ["", *fenced(ALIGNED), ""]),
    ],
)
def test_blank_lines_become_empty_strings(tok, lines, plain, with_fences):
    assert tok.reformat_lines(lines) == plain
    assert tok.reformat_lines(lines, True) == with_fences


# --- debug trace ------------------------------------------------------------


@pytest.mark.parametrize(
    "lines, trace",
    [
        (["pass"], "reformat 0pass\n"),
        (["a = 1", "  \t", "bb = 2"], "reformat 0a = 1\nreformat 1  \t\nreformat 2bb = 2\n"),
        (["x = 1  ", "", "if a: b"], "reformat 0x = 1  \nreformat 1\nreformat 2if a: b\n"),
        ([], ""),
    ],
)
def test_debug_trace_goes_to_process_stdout(tok, capfd, lines, trace):
    expected = tok.reformat_lines(lines, True)
    assert capfd.readouterr().out == ""
    assert tok.reformat_lines(lines, True, True) == expected
    captured = capfd.readouterr()
    assert captured.out == trace
    assert captured.err == ""


def test_input_list_is_not_changed(tok):
    lines = ["x = 1  ", "", "yy = 2"]
    tok.reformat_lines(lines, True)
    assert lines == ["x = 1  ", "", "yy = 2"]
