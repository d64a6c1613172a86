"""The newest f-strings (Python 3.12 on): no space or line goes inside one.

Since 3.12 an f-string may reuse its own quote inside a replacement field,
nest f-strings to any depth, and let a replacement field span lines, with
comments, in any quotes.  The tokens that `tokenize` gives such a line stay
as they are; what learns the rules is what the module welds together (a
Python token split across tokens stays as it is written) and what it copies
through (every line that begins or ends inside an f-string).
"""
from __future__ import annotations

import ast
import io
import sys
import tokenize

import pytest

import _zorbel
import zorbel

from cli_helpers import run_zorbel

pytestmark = pytest.mark.skipif(
    sys.version_info < (3, 12),
    reason="f-strings that reuse their quotes, nest and span lines parse only on Python 3.12+",
)

# The sections style aligns the pairs of assignments these cases hold; the
# default aligns what those cases' tables would be, by the same layout code.
STYLES = ("grid", "pep8", "sections")


def fstring_texts(source):
    """The exact text of every outermost f-string of `source`, read by
    Python's own tokenizer."""
    lines = source.splitlines(keepends=True)
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line))
    texts = []
    depth = 0
    begin = None
    for tok in tokenize.generate_tokens(io.StringIO(source).readline):
        if tok.type == tokenize.FSTRING_START:
            if depth == 0:
                begin = starts[tok.start[0] - 1] + tok.start[1]
            depth += 1
        elif tok.type == tokenize.FSTRING_END:
            depth -= 1
            if depth == 0:
                texts.append(source[begin : starts[tok.end[0] - 1] + tok.end[1]])
    return texts


def align(text, style, fences):
    return zorbel.align(text, fences=fences, style=style)


MULTILINE_FIELD = 's = f"{fn(\n    a = 1,\n    bb = 2,\n)}"\nx = 1\nlong_name = 22\n'
COMMENT_IN_FIELD = 'msg = f"{\n    a  # the first\n    + bb  # the second\n}"\n'

CASES = [
    pytest.param(
        'name = f"{row["name"]}"\nxx = f"{row["nm"]}"\n',
        'name = f"{row["name"]}"\nxx   = f"{row["nm"]}"\n',
        id="own quote inside a field",
    ),
    pytest.param(
        'aa = f"{d["x y"]}"\nbb = f"{d["z w"]}"\n',
        'aa = f"{d["x y"]}"\nbb = f"{d["z w"]}"\n',
        id="spaced inside the reused quotes: copied through",
    ),
    pytest.param(
        'x = f"{f"{f"{y}"}"}"\nzz = f"{f"{f"{w}"}"}"\n',
        'x  = f"{f"{f"{y}"}"}"\nzz = f"{f"{f"{w}"}"}"\n',
        id="nested f-strings in one quote",
    ),
    pytest.param(
        'a = f"{x:{"w"}}"\nbb = f"{y:{"v"}}"\n',
        'a  = f"{x:{"w"}}"\nbb = f"{y:{"v"}}"\n',
        id="quote inside a format_spec's field",
    ),
    pytest.param(
        'aa = f"{{"\nbb = f"}}{x["k"]}"\n',
        'aa = f"{{"\nbb = f"}}{x["k"]}"\n',
        id="doubled braces are text",
    ),
    pytest.param(MULTILINE_FIELD, 's = f"{fn(\n    a = 1,\n    bb = 2,\n)}"\nx         = 1\nlong_name = 22\n',
                 id="field spanning lines"),
    pytest.param(COMMENT_IN_FIELD, COMMENT_IN_FIELD, id="comments in a field"),
    pytest.param(
        "k = f'{'\\N{BULLET}'}'\nkk = f'{'\\N{BULLET}'}'\n",
        "k  = f'{'\\N{BULLET}'}'\nkk = f'{'\\N{BULLET}'}'\n",
        id="named escape inside a nested string",
    ),
    pytest.param(
        'a = rf"{x[r"\\d"]}"\nbb = Rf"{y[r"\\w"]}"\n',
        'a  = rf"{x[r"\\d"]}"\nbb = Rf"{y[r"\\w"]}"\n',
        id="raw f-strings",
    ),
    pytest.param(
        'a = rf"\\{x["k"]}"\nbb = rf"\\{y["j"]}"\n',
        'a  = rf"\\{x["k"]}"\nbb = rf"\\{y["j"]}"\n',
        id="a backslash before a brace escapes nothing",
    ),
]


@pytest.mark.parametrize("style", STYLES)
@pytest.mark.parametrize("fences", [False, True])
@pytest.mark.parametrize("text, expected", CASES)
def test_no_space_or_line_goes_inside_an_f_string(text, expected, style, fences):
    result = align(text, style, fences)
    if not fences and style != "pep8":
        assert result == expected
    assert fstring_texts(result) == fstring_texts(text)
    assert ast.dump(ast.parse(result)) == ast.dump(ast.parse(text))


def test_the_tokenizer_still_splits_at_a_reused_quote(tok):
    # The tokenizer still splits at the reused quote; only the layout welds.
    assert tok.tokenize('name = f"{row["name"]}"') == ["name", "=", 'f"{row["', "name", '"]}"']


@pytest.mark.parametrize("text, expected", CASES[:5])
def test_the_command_under_fast_changes_no_f_string(tmp_path, text, expected):
    target = tmp_path / "t.py"
    target.write_text(text)
    result = run_zorbel("--fast", "--style", "sections", "t.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == expected


@pytest.mark.parametrize("style", STYLES)
@pytest.mark.parametrize("fences", [False, True])
def test_no_f_string_of_the_standard_library_changes(stdlib_sources, style, fences):
    """Real code: every f-string of this interpreter's standard library keeps
    its exact text."""
    checked = 0
    for path, text in stdlib_sources:
        if 'f"' not in text and "f'" not in text:
            continue
        try:
            before = fstring_texts(text)
        except (tokenize.TokenError, SyntaxError, IndentationError):
            continue
        if not before:
            continue
        assert fstring_texts(_zorbel.align(text, fences=fences, style=style)) == before, path
        checked += 1
    assert checked > 50
