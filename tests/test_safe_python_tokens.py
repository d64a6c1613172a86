"""Aligned lines never get white space inside a Python token."""

import ast

import pytest

import _zorbel

tok = _zorbel.PythonLineTokenizer()


def reformat(lines, add_fmt_tag=False):
    return tok.reformat_lines(lines, add_fmt_tag)


@pytest.mark.parametrize(
    "lines, expected",
    [
        # numbers the line tokenizer splits: hex, octal, binary, separators,
        # imaginary suffixes, leading dot, exponent with imaginary suffix
        (["FLAG_A = 0x01", "FLAG_BBB = 0x02"], ["FLAG_A   = 0x01", "FLAG_BBB = 0x02"]),
        (["a = 0x1F", "bb = 0X2"], ["a  = 0x1F", "bb = 0X2"]),
        (["a = 0o17", "bbb = 0o7"], ["a   = 0o17", "bbb = 0o7"]),
        (["a = 0b1", "bbb = 0b10"], ["a   = 0b1", "bbb = 0b10"]),
        (["a = 1_000", "bbb = 2_0"], ["a   = 1_000", "bbb = 2_0"]),
        (["a = 2j", "bbb = 3J"], ["a   = 2j", "bbb = 3J"]),
        (["a = 1.5J", "bbb = 2.25j"], ["a   = 1.5J", "bbb = 2.25j"]),
        (["a = 1e-5j", "bbb = 2e+3J"], ["a   = 1e-5j", "bbb = 2e+3J"]),
        (["a = 1_000.5", "bbb = 2_0.25"], ["a   = 1_000.5", "bbb = 2_0.25"]),
        (["f(.5)", "gg(.25)"], ["f (.5 )", "gg(.25)"]),
        # a token that spans two Python tokens, then one inside the next
        (["a = 1-2j", "bb = 3-4j"], ["a  = 1-2j", "bb = 3-4j"]),
        # string prefixes other than a single f
        (["a = r'x'", "bbb = r'yy'"], ["a   = r'x'", "bbb = r'yy'"]),
        (["a = b'x'", "bb = u'y'"], ["a  = b'x'", "bb = u'y'"]),
        (["a = rb'x'", "bb = Br'y'"], ["a  = rb'x'", "bb = Br'y'"]),
        (['a = fr"x"', 'bb = RF"y"'], ['a  = fr"x"', 'bb = RF"y"']),
        (["m = re.compile(r'\\d+')", "nn = re.compile(r'\\w')"],
         ["m  = re . compile(r'\\d+')", "nn = re . compile(r'\\w' )"]),
        # operators the line tokenizer splits
        (["x **= 2", "yy **= 3"], ["x  **= 2", "yy **= 3"]),
        (["x //= 2", "yy //= 3"], ["x  //= 2", "yy //= 3"]),
        (["x >>= 2", "yy >>= 3"], ["x  >>= 2", "yy >>= 3"]),
        (["x <<= 2", "yy <<= 3"], ["x  <<= 2", "yy <<= 3"]),
        (["x @= m", "yy @= n"], ["x  @= m", "yy @= n"]),
        (["if (n := 10): a", "if (mm := 2): b"], ["if (n := 10): a", "if (mm:= 2 ): b"]),
        # one line glued, the other spaced in the source: the column boundary
        # goes for the whole block, and the spaced line keeps its space
        (["a = x[1:.5]", "bbb = y[2: .7]"], ["a   = x [1: .5]", "bbb = y [2: .7]"]),
    ],
)
def test_python_tokens_stay_whole_in_aligned_blocks(lines, expected):
    assert reformat(lines) == expected
    for line in expected:
        ast.parse(line)


@pytest.mark.parametrize(
    "lines, expected",
    [
        # separate Python tokens that touch are still re-spaced
        (["a = x.y", "bb = z.w"], ["a  = x . y", "bb = z . w"]),
        (["a = f'{x}'", "bb = f'{y}'"], ["a  = f'{x}'", "bb = f'{y}'"]),
        # `1if` is two Python tokens
        (["a = 1if b else 2", "cc = 3if d else 4"], ["a  = 1 if b else 2", "cc = 3 if d else 4"]),
        # an invalid prefix is a name followed by a string
        (["a = xr'1'", "bb = yr'2'"], ["a  = xr '1'", "bb = yr '2'"]),
        # a name followed by a dot and digits is no number
        (["a = b.c1", "cc = d.e2"], ["a  = b . c1", "cc = d . e2"]),
    ],
)
def test_separate_python_tokens_are_still_spaced(lines, expected):
    assert reformat(lines) == expected


def test_lone_lines_keep_their_bytes():
    assert reformat(["x=0x1F  ", "longer_name_here = 1"]) == ["x=0x1F", "longer_name_here = 1"]


@pytest.mark.parametrize(
    "line, tokens",
    [
        ("x = 0x1F + 1_000 + 2j + .5 + 10-5",
         ["x", "=", "0", "x1F", "+", "1", "_000", "+", "2", "j", "+", ".", "5", "+", "10-5"]),
        ("r'raw' rb'y' fr'z' F'w'", ["r", "'raw'", "rb", "'y'", "fr", "'z'", "F'w'"]),
        ("a**=2", ["a", "**", "=", "2"]),
        ("if (n:=10) > 5: pass", ["if", "(", "n", ":", "=", "10", ")", ">", "5", ":", "pass"]),
    ],
)
def test_tokenize_keeps_its_documented_splits(line, tokens):
    assert tok.tokenize(line) == tokens


def test_format_and_join_keep_their_documented_results():
    tokens = tok.tokenize("x = 0x1F")
    assert tok.format_tokens(tokens) == ["x", " =", " 0", " x1F"]
    assert tok.join_tokens(tokens) == "x = 0 x1F"
    assert tok.join_tokens(["a", "**", "=", "2"], [2, 4, 3, 2], ["L"] * 4) == "a  **  =  2"
