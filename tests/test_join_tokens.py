"""Joining tokens into a line, filled to column widths under justification codes."""

import pytest

XEQ1 = ["x", "=", "1"]  # spaced: "x", " =", " 1"


@pytest.mark.parametrize(
    "widths, codes, line",
    [
        # Left, right and centred, in both cases.
        ([3, 4, 4], ["L", "L", "L"], "x   =   1"),
        ([3, 4, 4], ["l", "l", "l"], "x   =   1"),
        ([3, 4, 4], ["R", "r", "R"], "  x   =   1"),
        ([3, 5, 4], ["C", "c", "C"], " x   =    1"),
        ([3, 4, 6], ["L", "L", "R"], "x   =       1"),
        ([3, 4, 6], ["L", "L", "C"], "x   =     1"),
        ([4, 2, 2], ["c", "L", "L"], " x   = 1"),  # odd fill: the extra space goes after
        ([5, 2, 2], ["C", "L", "L"], "  x   = 1"),
        # Codes that are none of the three letters leave their token unfilled.
        ([3, 4, 4], ["L", "x", "L"], "x   = 1"),
        ([3, 4, 4], ["L", " ", "L"], "x   = 1"),
        ([3, 4, 4], ["L", "\x00", "L"], "x   = 1"),
        ([3, 4, 4], ["L", "\x0c", "L"], "x   = 1"),  # "L" with its 0x20 bit cleared twice over
        ([3, 4, 4], ["L", "é", "L"], "x   = 1"),
        ([3, 4, 4], ["L", "1", "L"], "x   = 1"),
        # Lengths that do not fit disable all filling.
        ([3, 4], ["L", "L", "L"], "x = 1"),
        ([3, 4, 4, 4], ["L", "L", "L"], "x = 1"),
        ([3, 4, 4], ["L", "L"], "x = 1"),
        ([3, 4, 4], ["R", "R", "R", "R"], "x = 1"),
        ([], ["R", "R", "R"], "x = 1"),
        ([3, 4, 4], [], "x = 1"),
        # Non-positive widths and fills leave a token unfilled, codes unread.
        ([0, -2, 4], ["L", "L", "L"], "x = 1"),
        ([0, -2, 4], ["R", "R", "R"], "x =   1"),
        ([1, 2, 2], ["R", "R", "R"], "x = 1"),  # fill exactly 0
        ([-(2**31), 4, 4], ["R", "R", "R"], "x   =   1"),
    ],
)
def test_justification_table(tok, widths, codes, line):
    assert tok.join_tokens(XEQ1, widths, codes) == line


def test_defaults_respace_the_line(tok):
    assert tok.join_tokens(XEQ1) == "x = 1"
    assert tok.join_tokens(["def", "f", "(", "a", "=", "1", ")", ":"]) == "def f(a=1):"


@pytest.mark.parametrize(
    "tokens, widths, codes, line",
    [
        (["a", "b"], [], [], "ab"),
        (["abc", " ="], [1, 1], ["L", "L"], "abc ="),  # over-long tokens stay whole
        (["abc", " ="], [1, 1], ["R", "C"], "abc ="),
        (["a  ", "\t"], [], [], "a"),  # trailing spaces and tabs go
        (["x", " = 1 \t\r\n\v\f"], [], [], "x = 1"),
        (["  x", " ="], [4, 3], ["L", "L"], "  x  ="),  # leading white space stays
        (["x", " =", " 1", " # c  "], [2, 3, 3, 9], ["L"] * 4, "x  =  1  # c"),
        (["a", "b", ""], [3, 3, 3], ["L"] * 3, "a  b"),  # fill before empty last tokens is trailing
        (["a", "", ""], [3, 3, 3], ["R"] * 3, "  a"),
        (["a", "(", "b"], [2, 2, 2], ["L"] * 3, "a ( b"),  # filled, not re-spaced
    ],
)
def test_skip_formatting_uses_tokens_as_given(tok, tokens, widths, codes, line):
    assert tok.join_tokens(tokens, widths, codes, True) == line


@pytest.mark.parametrize("skip", [False, True])
def test_empty_token_list_gives_empty_line(tok, skip):
    assert tok.join_tokens([], [3], ["R"], skip) == ""
    assert tok.join_tokens([], [], [], skip) == ""


def test_widths_count_bytes_and_include_the_delimiter(tok):
    # "é" is two bytes: filled to 4 bytes it takes two spaces, not three.
    assert tok.join_tokens(["é", "=", "1"], [4, 2, 2], ["L"] * 3) == "é   = 1"
    # The delimiter counts: " =" needs one space to reach 3.
    assert tok.join_tokens(["x", "=", "1"], [1, 3, 2], ["L"] * 3) == "x =  1"


def test_caller_lists_are_not_changed(tok):
    tokens, widths, codes = ["x", "=", "1"], [3, 4, 4], ["L", "R", "C"]
    tok.join_tokens(tokens, widths, codes)
    tok.join_tokens(tokens, widths, codes, True)
    assert (tokens, widths, codes) == (["x", "=", "1"], [3, 4, 4], ["L", "R", "C"])
