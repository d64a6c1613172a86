"""Splitting one line into tokens."""

import pytest

CASES = [
    # Worked examples.
    ("x = f'{a}' + 1e-5  # note", ["x", "=", "f'{a}'", "+", "1e-5", "# note"]),
    ("a**=2", ["a", "**", "=", "2"]),
    ("if (n:=10) > 5: pass", ["if", "(", "n", ":", "=", "10", ")", ">", "5", ":", "pass"]),
    ("r'raw' rb'y' fr'z' F'w'", ["r", "'raw'", "rb", "'y'", "fr", "'z'", "F'w'"]),
    (
        "x = 0x1F + 1_000 + 2j + .5 + 10-5",
        ["x", "=", "0", "x1F", "+", "1", "_000", "+", "2", "j", "+", ".", "5", "+", "10-5"],
    ),
    ("a...b..c", ["a", "...", "b", ".", ".", "c"]),
    ("x @= y; z -> w != v", ["x", "@", "=", "y", ";", "z", "->", "w", "!=", "v"]),
    ("x = '''doc", ["x", "=", "'''doc"]),
    # White space.
    ("", []),
    (" \t\r\f\v\n", []),
    ("\tx\t=\t1\t", ["x", "=", "1"]),
    ("x\x1cy", ["x", "\x1c", "y"]),  # a control byte that is no white space
    ("a\x00b", ["a", "\x00", "b"]),
    # Comments.
    ("# only a comment  \t", ["# only a comment  \t"]),
    ("x  #  'not a string' \t ", ["x", "#  'not a string' \t "]),
    ("'#' # c", ["'#'", "# c"]),
    ("#", ["#"]),
    # Lone and empty literals.
    ("'", ["'"]),
    ("''", ["''"]),
    ("'''", ["'''"]),
    ('"', ['"']),
    ("f'", ["f'"]),
    ("f''", ["f''"]),
    ("f'''", ["f'''"]),
    ('F"""', ['F"""']),
    ("'' + x", ["''", "+", "x"]),
    ("'''a'''b", ["'''a'''", "b"]),
    ("'''a''''", ["'''a'''", "'"]),
    ("''''''", ["''''''"]),
    ('"""a"b""c"""', ['"""a"b""c"""']),
    # Escapes and the other quote.
    ("'it\\'s' x", ["'it\\'s'", "x"]),
    ("'a\\\\' b", ["'a\\\\'", "b"]),
    ("'''a\\''''", ["'''a\\''''"]),
    ("\"it's\" x", ["\"it's\"", "x"]),
    ("'say \"hi\"' y", ["'say \"hi\"'", "y"]),
    ("x = 'abc\\", ["x", "=", "'abc\\"]),
    ("x = '''abc\\", ["x", "=", "'''abc\\"]),
    ("'\\", ["'\\"]),
    ("f'\\", ["f'\\"]),
    ("'''\\", ["'''\\"]),
    ("s = 'open # not a comment", ["s", "=", "'open # not a comment"]),
    # Line continuations and later lines of multi-line strings.
    ("x = 1 + \\", ["x", "=", "1", "+", "\\"]),
    ("end'''", ["end", "'''"]),
    ("\\", ["\\"]),
    # Operators: longest of the list first, nothing longer than the list holds.
    ("a **= b //= c >>= d <<= e", ["a", "**", "=", "b", "//", "=", "c", ">>", "=", "d", "<<", "=", "e"]),
    (":= @= <>", [":", "=", "@", "=", "<", ">"]),
    ("===", ["==", "="]),
    ("....", ["...", "."]),
    ("a<=b>=c==d!=e", ["a", "<=", "b", ">=", "c", "==", "d", "!=", "e"]),
    ("x+=1;y-=2;z*=3", ["x", "+=", "1", ";", "y", "-=", "2", ";", "z", "*=", "3"]),
    ("a/=b%=c&=d|=e^=f", ["a", "/=", "b", "%=", "c", "&=", "d", "|=", "e", "^=", "f"]),
    ("-> ->>", ["->", "->", ">"]),
    ("~x!y$z?", ["~", "x", "!", "y", "$", "z", "?"]),
    ("f(a)[b]{c}", ["f", "(", "a", ")", "[", "b", "]", "{", "c", "}"]),
    # Numbers.
    ("1+2 3-1 2*3", ["1+2", "3-1", "2", "*", "3"]),
    ("1.2.3 1e 1E+5", ["1.2.3", "1e", "1E+5"]),
    ("0o17 0b1 9L", ["0", "o17", "0", "b1", "9", "L"]),
    ("x[1:-1]", ["x", "[", "1", ":", "-", "1", "]"]),
    # Prefixes count only where a token starts.
    ("elif'x'", ["elif", "'x'"]),
    ("f", ["f"]),
    ("f x", ["f", "x"]),
    ("ff'x'", ["ff", "'x'"]),
    ("print(f\"{x!r}\")", ["print", "(", "f\"{x!r}\"", ")"]),
    ("_a1 __init__ a_1b", ["_a1", "__init__", "a_1b"]),
    # Non-ASCII: letters in names, kept whole in strings and comments.
    ("café = 1", ["café", "=", "1"]),
    ("π = 3.14", ["π", "=", "3.14"]),
    ("x = é1+ñ", ["x", "=", "é1", "+", "ñ"]),
    ("1é", ["1", "é"]),
    ("é'x'", ["é", "'x'"]),
    ("s = 'ünï' # ß", ["s", "=", "'ünï'", "# ß"]),
    ("日本 = '語'", ["日本", "=", "'語'"]),
    ("a\u00a0b", ["a\u00a0b"]),  # bytes of U+00A0 are letters, not white space
    ("x€y", ["x€y"]),
]


@pytest.mark.parametrize("line, tokens", CASES)
def test_tokenize(tok, line, tokens):
    assert tok.tokenize(line) == tokens


def test_same_line_gives_same_tokens_every_time(tok):
    line = "x = f'{a}' + 1e-5  # note"
    assert tok.tokenize(line) == tok.tokenize(line) == tok.tokenize(line.encode())

