"""Recognising a compound statement written with its body on the same line."""

import pytest

CASES = [
    ("", False),
    ("else", False),
    ("if x: pass", True),
    ("else: return 1", True),
    ("elif x: y()", True),
    ("class A(B): pass", True),
    ("while True: x += 1", True),
    ("for x in y: print(x)", True),
    ("def f(): return 1", True),
    ("if x:", False),
    ("if x:  # note", False),
    ("if x: pass  # note", True),
    ("for x in y", False),
    ("try: pass", False),
    ("with f: pass", False),
    ("except: pass", False),
    ("finally: pass", False),
    ("lambda: 0", False),
    ("async def f(): pass", False),
    ("match x: pass", False),
    ("x = 1; if y: pass", False),
    ("def f(x: int):", True),  # the annotation's colon is the first
    ("if d[1:]:", True),  # the slice's colon is the first
    ("if a: b: c", True),
    ("if {a: b}:", True),
    ("If x: pass", False),
    ("IF x: pass", False),
    ("if: pass", True),
]


@pytest.mark.parametrize("line, expected", CASES)
def test_is_oneline_statement(tok, line, expected):
    assert tok.is_oneline_statement(tok.tokenize(line)) is expected


@pytest.mark.parametrize(
    "tokens, expected",
    [
        (["if", "x", ":", ""], True),  # an empty token after the colon is a body
        (["if", "x", " :", "y"], False),  # a spaced colon is no colon
        (["if", "x", ":", " y"], True),
        (["if", "x", ":", "#"], False),
        (["if", "x", ":", " #"], True),  # only the first byte is looked at
        ([":", "x", ":", "y"], False),
        (["else", ":"], False),
        ([""], False),
    ],
)
def test_is_oneline_statement_on_token_lists(tok, tokens, expected):
    assert tok.is_oneline_statement(tokens) is expected
