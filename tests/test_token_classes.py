"""Token classes and the wildcard comparison of token lists (tokens_match)."""

import pytest

KEYWORDS = (
    "False None True and as assert async await break class continue def del elif else "
    "except finally for from global if import in is lambda nonlocal not or pass raise "
    "return try while with yield"
).split()

CASES = [
    # Lengths decide first.
    ([], [], True),
    (["x"], [], False),
    (["x", "="], ["x", "=", "1"], False),
    (["x", "=", "1"], ["x", "="], False),
    # Identifiers, strings and numbers are wildcards of their class.
    (["x", "=", "1"], ["longer_name", "=", "2.5e-3"], True),
    (["x", "=", "1"], ["x", "==", "1"], False),
    (["'a'"], ["f'b'"], True),
    (["'a'"], ['"""b'], True),
    (["'"], ["F''"], True),  # an unterminated literal is still a string
    (["'a'"], ["x"], False),
    (["'a'"], ["1"], False),
    (["x"], ["1"], False),
    (["1"], ["1abc"], True),
    (["1"], ["1e-5"], True),
    (["1"], ["1+2"], True),
    (["1"], [".5"], False),
    ([".5"], [".5"], True),
    (["-1"], ["-2"], False),
    # Keywords are compared by text.
    (["x"], ["if"], False),
    (["if"], ["if"], True),
    (["True"], ["False"], False),
    (["None"], ["1"], False),
    (["none"], ["x"], True),
    (["If"], ["x"], True),
    (["match"], ["x"], True),
    (["case"], ["y"], True),
    (["_"], ["x"], True),
    (["__init__"], ["x"], True),
    (["print"], ["x"], True),
    # Malformed names and prefixed literals are compared by text.
    (["a.b"], ["c.d"], False),
    (["a.b"], ["a.b"], True),
    (["r'x'"], ["r'y'"], False),
    (["r'x'"], ["r'x'"], True),
    (["fr'x'"], ["'x'"], False),
    (["r"], ["x"], True),
    # The empty token and comments match only themselves.
    ([""], [""], True),
    ([""], ["x"], False),
    (["# a"], ["# a"], True),
    (["# a"], ["# b"], False),
    (["# a"], ["#a"], False),
    # Punctuation.
    (["("], ["("], True),
    (["("], ["["], False),
    # The first difference decides, wherever it is.
    (["a", "(", "b", ")"], ["c", "(", "d", "]"], False),
    (["a", "+", "b"], ["c", "-", "d"], False),
    # Non-ASCII letters make identifiers; strings keep their class.
    (["café"], ["x"], True),
    (["é"], ["x"], True),
    (["π2"], ["_"], True),
    (["'é'"], ["'x'"], True),
    ([b"\xe9"], ["x"], True),  # a lone byte above 0x7F is a letter
    ([b"\xe9\xe9"], ["x"], True),
    (["€"], ["€"], True),
]


@pytest.mark.parametrize("a, b, expected", CASES)
def test_tokens_match(tok, a, b, expected):
    assert tok.tokens_match(a, b) is expected
    assert tok.tokens_match(b, a) is expected


@pytest.mark.parametrize("keyword", KEYWORDS)
def test_every_keyword_matches_only_itself(tok, keyword):
    assert len(KEYWORDS) == 35
    assert tok.tokens_match([keyword], [keyword]) is True
    assert tok.tokens_match([keyword], ["name"]) is False
    # Case matters: a changed case is an ordinary identifier.
    assert tok.tokens_match([keyword.swapcase()], ["name"]) is True
