"""Spacing rules: which tokens get a one-space delimiter."""

import pytest

CASES = [
    # Trivial lists.
    ([], ""),
    (["x"], "x"),
    # def: "=" tight inside the parameter list, which nested parentheses do
    # not end, and spaced once the list is closed.
    (["def", "f", "(", "a", "=", "1", ")", ":"], "def f(a=1):"),
    (["def", "f", "(", "a", "=", "(", "1", ")", ",", "b", "=", "2", ")", ":"], "def f(a=(1), b=2):"),
    (["def", "f", "(", "x", ",", "*", ",", "y", "=", "1", ")", ":"], "def f(x, * , y=1):"),
    (["def", "f", "(", "x", ")", "->", "int", ":"], "def f(x) -> int:"),
    (["def", "f", "(", ")", "=", "1"], "def f() = 1"),
    (["def", "f", "=", "1"], "def f = 1"),
    (["def", "f", "(", ")", "(", "a", "=", "1", ")"], "def f() (a=1)"),
    (["def", "f", "(", "a", "=", "-", "1", ")", ":"], "def f(a=- 1):"),  # rule 1 before rule 2
    (["def", "f", "(", "a", "==", "b", ")"], "def f(a == b)"),  # only "=" is special
    # Only token 0 decides.
    (["async", "def", "f", "(", "a", "=", "1", ")", ":"], "async def f(a = 1):"),
    (["foo", "(", "a", "=", "1", ")"], "foo(a = 1)"),
    (["x", "=", "lambda", "a", "=", "1", ":", "a"], "x = lambda a = 1: a"),
    # lambda: parameters from the start up to the first ":".
    (["lambda", "x", "=", "1", ":", "x", "==", "2"], "lambda x=1: x == 2"),
    (["lambda", ":", "0"], "lambda: 0"),
    (["lambda", "x", "=", "1", ":", "y", "=", "2"], "lambda x=1: y = 2"),
    (["lambda", "x", "=", "(", "1", ")", ":", "f", "(", "a", "=", "1", ")"], "lambda x=(1): f(a = 1)"),
    # "+" and "-" are tight from parenthesis depth 2 on; other operators never.
    (["f", "(", "g", "(", "-", "1", ")", ")"], "f(g(-1))"),
    (["f", "(", "-", "1", ")"], "f( - 1)"),
    (["x", "=", "-", "1"], "x = - 1"),
    (["x", "=", "f", "(", "y", ")", "+", "g", "(", "z", "(", "a", "+", "b", ")", ")"], "x = f(y) + g(z(a+b))"),
    (["f", "(", "g", "(", "a", "**", "b", ")", ")"], "f(g(a ** b))"),
    (["f", "(", "g", "(", "a", "*", "-", "b", ")", ")"], "f(g(a *-b))"),
    (["f", "(", "(", "x", ")", "-", "1", ")"], "f((x) - 1)"),  # ")" counted from prev
    (["(", "(", "x", "-"], "((x-"),  # "(" at index 0 counts
    ([")", ")", "(", "(", "a", "+", "b"], ")) ((a + b"),  # depth goes negative
    (["[", "[", "a", "+", "b", "]", "]"], "[[a + b]]"),  # only "(" changes depth
    # Operators beside brackets: rule 2 comes before the bracket rules.
    (["f", "(", "**", "kw", ")"], "f( ** kw)"),
    (["(", "+=", ")"], "( += )"),
    (["(", "&=", ")"], "(&=)"),
    (["(", "-", ")"], "( - )"),
    (["x", "+", ","], "x + ,"),
    (["-", "("], "- ("),
    # Bracket and punctuation rules.
    (["(", ")"], "()"),
    (["x", "(", "[", "{", "("], "x([{("),  # after an opening bracket nothing is spaced
    (["a", "[", "1", ":", "2", "]"], "a [1: 2]"),
    (["a", "{", "}"], "a {}"),
    (["x", "=", "{", "'a'", ":", "1", ",", "}"], "x = {'a': 1,}"),
    (["a", ";", "b"], "a; b"),
    # "(" after names, literals and numbers; a space after everything else.
    (["print", "(", "x", ")"], "print(x)"),
    (["return", "(", "x", ")"], "return (x)"),
    (["if", "(", "x", ")", ":"], "if (x):"),
    (["f'a'", "(", ")"], "f'a'()"),
    (["'a'", "(", ")"], "'a'()"),
    (["1", "(", ")"], "1()"),
    (["f", "(", "a", ")", "(", "b", ")"], "f(a) (b)"),
    (["a", "[", "0", "]", "(", ")"], "a [0] ()"),
    (["None", "("], "None ("),
    (["a.b", "("], "a.b ("),
    (["", "("], " ("),
    (["é", "(", ")"], "é()"),
    # Tokens outside the operator set are spaced like words.
    (["a", ".", "b"], "a . b"),
    (["a", "...", "b"], "a ... b"),
    (["x", "@", "y"], "x @ y"),
    (["x", "&=", "y"], "x &= y"),
    (["x", "!", "y"], "x ! y"),
    (["a", "~", "b"], "a ~ b"),
    (["x", "->", "y", "<<", "z", ">>", "w", "|", "v", "^", "u", "&", "t"], "x -> y << z >> w | v ^ u & t"),
    (["a", "//", "b", "%", "c", "<", "d", ">", "e", "<=", "f", ">=", "g", "!=", "h"],
     "a // b % c < d > e <= f >= g != h"),
    (["a", "+=", "1", "-=", "2", "*=", "3", "/=", "4", "%=", "5"], "a += 1 -= 2 *= 3 /= 4 %= 5"),
    (["x", "=", "1", "# note"], "x = 1 # note"),
]


@pytest.mark.parametrize("tokens, joined", CASES)
def test_format_tokens(tok, tokens, joined):
    spaced = tok.format_tokens(tokens)
    assert "".join(spaced) == joined
    # Each element is its token, behind an empty or one-space delimiter.
    assert len(spaced) == len(tokens)
    if tokens:
        assert spaced[0] == tokens[0]
    for token, element in zip(tokens[1:], spaced[1:]):
        assert element in (token, " " + token)


def test_format_tokens_keeps_tokens_unchanged(tok):
    tokens = ["  a ", "\t", " b"]
    assert tok.format_tokens(tokens) == ["  a ", " \t", "  b"]


def test_delimiter_depends_only_on_earlier_tokens(tok):
    tokens = ["def", "f", "(", "a", "=", "(", "1", ")", ",", "b", "=", "2", ")", ":", "x", "=", "y"]
    full = tok.format_tokens(tokens)
    for n in range(len(tokens) + 1):
        assert tok.format_tokens(tokens[:n]) == full[:n]
