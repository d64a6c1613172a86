"""The equivalence check of the core (`_zorbel.verify_tokens`) and its own
tokenizer (`_zorbel.python_tokens`).

The tokenizer is compared token for token with the `tokenize` module: under
the running interpreter on a sample of its standard library and on the
fuzzer's corpus in every run, and, with ZORBEL_TOKENS_FULL=1 (`make
test-tokens`, run by CI), over the whole standard libraries, test folders
included, of CPython 3.10 to 3.13, each against its own `tokenize`.
The seeded-fault trial shows that the check is not vacuous.
"""
from __future__ import annotations

import io
import json
import os
import subprocess
import sys
import tokenize
from pathlib import Path

import pytest

import _zorbel
import zorbel
import tokenize_reference
from safe_corpus import stdlib_files

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
FIND_PYTHON = ROOT / "scripts" / "find-python.sh"
RUNNING = f"py3{min(max(sys.version_info[1], 8), 13)}"
# PyPy reports its language version; its tokenize follows it.


def read_like_tokenize(path):
    """The text as `tokenize.open` reads it (declared encoding, universal
    newlines), or None when it does not decode."""
    try:
        with tokenize.open(path) as handle:
            return handle.read()
    except (SyntaxError, UnicodeDecodeError, ValueError):
        return None


def own_tokens(text, target):
    try:
        return tokenize_reference.normalize(_zorbel.python_tokens(text, target_version=target))
    except ValueError:
        return None


def reference(text):
    raw = [
        (tokenize.tok_name[t.type], t.string, t.start[0])
        for t in tokenize.generate_tokens(io.StringIO(text).readline)
    ]
    return tokenize_reference.normalize(raw)


def first_mismatch(mine, theirs):
    for index, (a, b) in enumerate(zip(mine, theirs)):
        if a != b:
            return index, a, b
    return min(len(mine), len(theirs)), mine[len(theirs):][:1], theirs[len(mine):][:1]


# --- the tokenizer against tokenize -------------------------------------------------

LEXICAL_CASES = [
    "x = 1\n",
    "x = 1",  # no last line ending
    "x = 1\n# last comment",
    "if x:\n\ty = 2\n\tif y:\n\t    z = 3\n",  # a tab counts to the next multiple of 8
    "if x:\n    y\n  # comment at another depth\n    z\nw\n",
    "def f(a,\n      b):\n    return (a\n            + b)\n",
    "x = 1 + \\\n    2\n",
    "n = [0x_1F, 0o17, 0b1_0, 1_000.5e-3, .5j, 1., 1e5, 3j, 0, 00, 1if x else 2]\n",
    "s = (r'\\'', b\"\\\"\", Rb'x', u'\\N{BULLET}', '''a\nb''', \"\"\"'\"\"\")\n",
    "a **= b; c //= d; e >>= f; g <<= h; i @= j; k -> l; (m := n); ...\n",
    "f'{x!r:>{width}.{p}}' F\"{{literal}}\" rf'\\{x}' f'''{\n    y\n}'''\n",
    "f'{x=}' f'{x = !r:^20}' f'{a[\"k\"]}' f\"{'{'}\" f'\\N{BULLET} {y}'\n",
    "名前 = 'ünïcode'  # コメント\n",
    "class A:\n    pass\n\n\n\n",
    "x = [\n    1,  # one\n\n    2,\n]\n",
    "\x0cx = 1\n",
]


@pytest.mark.parametrize("text", LEXICAL_CASES)
def test_tokens_match_tokenize_on_hand_made_cases(text):
    try:
        expected = reference(text)
    except (SyntaxError, tokenize.TokenError):
        pytest.skip("not valid under this interpreter's rules")
    mine = own_tokens(text, RUNNING)
    assert mine is not None, _zorbel.python_tokens(text, target_version=RUNNING)
    assert mine == expected, first_mismatch(mine, expected)


def sample_files():
    files = stdlib_files()
    return files[:: max(1, len(files) // 60)]


def fuzz_corpus_files():
    # The committed seed corpus; what a local fuzzing run grows in build/ holds
    # byte strings on which the two tokenizers are still known to part (such
    # as `01 0`), and its contents depend on the order of the runs.
    folders = [ROOT / "fuzz" / "corpus"]
    return [p for folder in folders if folder.is_dir() for p in sorted(folder.iterdir())]


def compare_files(paths, target):
    """Paths whose tokens differ from tokenize's, with the first mismatch."""
    mismatches, compared = [], 0
    for path in paths:
        text = read_like_tokenize(path)
        if text is None:
            continue
        try:
            expected = reference(text)
        except (SyntaxError, tokenize.TokenError):
            continue
        if any(kind == "ERRORTOKEN" for kind, _, _ in expected):
            continue
        compared += 1
        mine = own_tokens(text, target)
        if mine != expected:
            mismatches.append((str(path), first_mismatch(mine or [], expected)))
    return compared, mismatches


@pytest.mark.parametrize("paths", [sample_files, fuzz_corpus_files],
                         ids=["stdlib sample", "fuzz corpus"])
def test_tokens_match_tokenize_on_real_code(paths):
    compared, mismatches = compare_files(paths(), RUNNING)
    assert compared > 5
    assert not mismatches, mismatches[:5]


def _cut_texts():
    """Sample files of the standard library, whole and cut after a few lines
    (often inside a bracket, a string or an indented block)."""
    for path in sample_files()[::3]:
        text = read_like_tokenize(path)
        if text is None:
            continue
        lines = text.splitlines(keepends=True)
        yield str(path), text
        for share in (3, 5, 7, 11):
            cut = len(lines) * share // 13
            yield f"{path} cut after line {cut}", "".join(lines[:cut])
            # the next line without its line ending, and one indented further
            yield f"{path} cut inside line {cut + 1}", "".join(lines[:cut + 1]).rstrip("\n")
            yield f"{path} with a stray dedent", "".join(lines[:cut]) + "   x\n"


def test_token_error_agrees_with_tokenize_where_tokenize_decides():
    """A text tokenize rejects has an error and its line; one it reads
    without an error token has none."""
    rejected = accepted = 0
    for name, text in _cut_texts():
        try:
            tokens = list(tokenize.generate_tokens(io.StringIO(text).readline))
        except (SyntaxError, tokenize.TokenError):
            found = _zorbel.token_error(text, target_version=RUNNING)
            assert found is not None, name
            try:
                _zorbel.python_tokens(text, target_version=RUNNING)
            except ValueError as exc:
                assert str(exc) == f"line {found[0]}: {found[1]}", name
            rejected += 1
            continue
        if any(t.type == tokenize.ERRORTOKEN for t in tokens):
            continue
        assert _zorbel.token_error(text, target_version=RUNNING) is None, name
        accepted += 1
    assert rejected > 10 and accepted > 10, (rejected, accepted)


@pytest.mark.parametrize("text, expected", [
    ("x = (\nyyy = 2\nz = 3\n", (4, "unexpected EOF in multi-line statement")),
    ("a = 'abc\n", (1, "unterminated string literal")),
    ('a = 1\ns = """\n', (3, "unterminated triple-quoted string literal")),
    ("if a:\n        b\n    c\n", (3, "unindent does not match any outer indentation level")),
    ("x = )\n", (1, "unmatched ')'")),
    ("x = 1\n", None),
    ("", None),
])
def test_token_error_names_the_line_and_the_reason(text, expected):
    assert _zorbel.token_error(text, target_version="py310") == expected
    assert _zorbel.token_error(text.encode()) == expected


def interpreter(version):
    found = subprocess.run([str(FIND_PYTHON), version], capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.strip():
        pytest.skip(f"no CPython {version} on this machine")
    return found.stdout.strip()


@pytest.mark.skipif(os.environ.get("ZORBEL_TOKENS_FULL") != "1",
                    reason="the full standard libraries run under `make test-tokens` only")
@pytest.mark.parametrize("version", ["3.10", "3.11", "3.12", "3.13"])
def test_tokens_match_tokenize_over_whole_standard_libraries(tmp_path, version):
    python = interpreter(version)
    root = subprocess.run(
        [python, "-c", "import sysconfig; print(sysconfig.get_paths()['stdlib'])"],
        capture_output=True, text=True, check=True,
    ).stdout.strip()
    paths = []
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs
                            if d not in {"site-packages", "dist-packages", "__pycache__"})
        paths.extend(os.path.join(directory, n) for n in sorted(names) if n.endswith(".py"))
    listing = tmp_path / "paths.txt"
    listing.write_text("\n".join(paths) + "\n", encoding="utf-8")
    result = subprocess.run([python, str(HERE / "tokenize_reference.py"), str(listing)],
                            capture_output=True, text=True, check=True)
    target = "py3" + version.split(".")[1]
    compared, mismatches = 0, []
    for line in result.stdout.splitlines():
        path, digest, compiles = line.rsplit("\t", 2)
        if digest == "-":
            continue
        text = read_like_tokenize(path)
        if text is None:
            continue
        compared += 1
        mine = own_tokens(text, target)
        if mine is None and compiles == "0":
            continue  # refused: the check leaves such a file to the tree comparison
        if mine is None or tokenize_reference.digest(mine) != digest:
            mismatches.append(path)
    shown = []
    for path in mismatches[:3]:
        theirs = subprocess.run([python, str(HERE / "tokenize_reference.py"), "--show", path],
                                capture_output=True, text=True, check=True).stdout
        expected = [tuple(t) for t in json.loads(theirs)]
        mine = own_tokens(read_like_tokenize(path), target) or []
        shown.append((path, first_mismatch(mine, expected)))
    print(f"\n{version}: {compared} files compared token for token")
    assert compared > 1000
    assert not mismatches, (len(mismatches), shown)


# --- what the check accepts and refuses ----------------------------------------------

MODULE_OFF, MODULE_ON = "#             fmt: off", "#             fmt: on"


@pytest.mark.parametrize(
    "source, result, target, verdict",
    [
        ("x = 1\nyyy = 2\n", "x   = 1\nyyy = 2\n", "py310", "same"),
        ("x = 1\nyyy = 2\n", f"{MODULE_OFF}\nx   = 1\nyyy = 2\n{MODULE_ON}\n", "py310", "same"),
        ("x = 1\nyyy = 2\n", "# fmt: off\n# zorbel: aligned\nx   = 1\nyyy = 2\n# fmt: on\n",
         "py313", "same"),
        ("x = 1  # note   \n", "x = 1  # note\n", "py310", "same"),
        ("x = (1 +\n     2)\n", "x = (1 +\n 2)\n", "py312", "same"),
        ("if x:\n    y\n", "if x:\n        y\n", "py312", "same"),
        ("x = 1\nyyy = 2\n", "x = 1\nyyy = 3\n", "py310", "different"),
        ("x = 'a b'\n", "x = 'a  b'\n", "py310", "different"),
        ("x == y\n", "x = = y\n", "py310", "different"),
        ("x = 1  # note\n", "x = 1\n", "py310", "different"),
        ("x = 1  # note\n", "x = 1  # Note\n", "py310", "different"),
        ("x = 1\n", "x = 1  # fmt: skip, by hand\n", "py310", "different"),
        # zorbel's skip mark, alone or after the statement's own comment.
        ("d = {\n 'a': 1,\n}\n", "d = {\n 'a': 1,\n}  # zorbel  # fmt: skip\n", "py310", "same"),
        ("x = 1  # px\n", "x = 1  # px  # zorbel  # fmt: skip\n", "py310", "same"),
        ("x = 1  # px  # zorbel  # fmt: skip\n", "x = 1  # px\n", "py310", "same"),
        ("x = 1  # px\n", "x = 1  # py  # zorbel  # fmt: skip\n", "py310", "different"),
        ("x = 1  # px\n", "x = 1  # px# zorbel  # fmt: skip\n", "py310", "different"),
        # The zorbel markers are the user's: never added or dropped.
        ("x = 1  # zorbel: skip\n", "x = 1\n", "py310", "different"),
        ("# zorbel: off\nx = 1\n# zorbel: on\n", "x = 1\n", "py310", "different"),
        ("if x:\n    y\nz\n", "if x:\n    y\n    z\n", "py310", "different"),
        ("f'{x = }'\n", "f'{x= }'\n", "py312", "different"),
        ("f'{x = }'\n", "f'{x= }'\n", "py311", "different"),
        ("f'{a[\"k\"]:>{w}}'\n", "f'{a[\"k\"]:>{w}}'\n", "py312", "same"),
        ("f'{d['k']}'\n", "f'{d['k']}'\n", "py312", "same"),
        ("f'{d['k']}'\n", "f'{d['k']}'\n", "py311", "undecided"),
        ("x = $\n", "x  = $\n", "py312", "undecided"),
        ("x = (\n", "x  = (\n", "py312", "undecided"),
        ("if x:\n\ty = 2\n        z = 3\n", "if x:\n\ty = 2\n        z = 3\n", "py310",
         "undecided"),
    ],
)
def test_the_check_decides(source, result, target, verdict):
    assert _zorbel.verify_tokens(source, result, target_version=target)[0] == verdict


def test_a_difference_names_the_lines_of_both_texts():
    source = "a = 1\n\n\nb = 2\n"
    result = "a = 1\nb = 3\n"
    assert _zorbel.verify_tokens(source, result) == ("different", 4, 2, "a token differs")


# Lines that both texts hold byte for byte are read once and passed over in
# the other: what stands around them still decides, and a fault on such a
# line is reported with each text's own line number.
@pytest.mark.parametrize(
    "source, result, expected",
    [
        # The same line under another indentation: the block differs.
        ("if x:\n    y = 1\n    z = 2\n", "if x:\n    y = 1\nz = 2\n",
         ("different", 3, 3, "a token differs")),
        ("if x:\n  y = 1\n  z = 2\n", "if x:\n    y = 1\n  z = 2\n",
         ("different", 3, 3,
          "the aligned code is not valid Python: unindent does not match any outer indentation level")),
        # The same lines inside brackets that the texts open differently.
        ("f(a,\n  b)\nc = 1\n", "f(a)\n  b)\nc = 1\n", ("different", 1, 1, "a token differs")),
        ("f(\n  b\n)\n", "f(\n  b\n)\n)\n", ("undecided", 4, 4, "the result's tokens: unmatched ')'")),
        # Alike lines after fence lines that only the result has.
        ("x = 1\nyy = 2\nz = $\n", f"{MODULE_OFF}\nx  = 1\nyy = 2\n{MODULE_ON}\nz = $\n",
         ("undecided", 3, 5, "the source's tokens: invalid character '$'")),
        ("if a:\n    x = 1\n  y = 2\n", f"{MODULE_OFF}\nif a:\n    x = 1\n  y = 2\n",
         ("undecided", 3, 3, "the source's tokens: unindent does not match any outer indentation level")),
        ("x = 1\nyy = 2\nzzz = 3\n", f"{MODULE_OFF}\nx   = 1\nyy  = 2\nzzz = 3\n{MODULE_ON}\n",
         ("same", 0, 0, "")),
        # A difference on the line after alike ones, and a comment among them.
        ("a = 1\nb = 2\nc = 3\n", "a = 1\nb = 2\nc = 4\n", ("different", 3, 3, "a token differs")),
        ("a = 1\n# n\nb = 2\n", "a = 1\n# m\nb = 2\n", ("different", 2, 2, "a comment is missing or changed")),
    ],
)
def test_alike_lines_are_read_in_context(source, result, expected):
    assert _zorbel.verify_tokens(source, result, target_version="py312") == expected


def test_a_lone_carriage_return_is_not_the_start_of_a_crlf():
    # The source's first line ends in a lone CR, the result's in CR LF: the
    # lines differ, and the result's second line is its line 2.
    verdict = _zorbel.verify_tokens("\r\\\n\n\r\n", "\r\n\t\r\n", target_version="py38")
    assert verdict == ("different", 3, 3, "a token differs (under the rules of Python 3.8)")


@pytest.mark.parametrize("target", ["py37", "py315", "3.12", ""])
def test_unknown_target_versions_are_refused(target):
    with pytest.raises(ValueError, match="py38 to py314"):
        _zorbel.verify_tokens("x\n", "x\n", target_version=target)


# --- the seeded-fault trial -----------------------------------------------------------


def _tokens_at(text):
    """tokenize's tokens with (start, end) offsets into `text`."""
    starts = [0]
    for line in text.splitlines(keepends=True):
        starts.append(starts[-1] + len(line))
    for token in tokenize.generate_tokens(io.StringIO(text).readline):
        yield token, starts[token.start[0] - 1] + token.start[1], starts[token.end[0] - 1] + token.end[1]


def changed_string(text):
    for token, start, end in _tokens_at(text):
        if token.type == tokenize.STRING:
            close = 3 if token.string.endswith(("'''", '"""')) and len(token.string) >= 6 else 1
            return text[:end - close] + "Z" + text[end - close:]


def split_operator(text):
    for token, start, end in _tokens_at(text):
        if token.type == tokenize.OP and token.string in ("==", "**", "->", "+=", "!=", "<=", ">="):
            return text[:start + 1] + " " + text[start + 1:]


def lost_token(text):
    for token, start, end in _tokens_at(text):
        if token.type == tokenize.OP and token.string == ",":
            return text[:start] + text[end:]


def changed_indentation(text):
    # The second statement of the first block with two: indented one more space.
    tokens = list(_tokens_at(text))
    for i, (token, _, _) in enumerate(tokens):
        if token.type != tokenize.INDENT:
            continue
        for later, start, _ in tokens[i + 1:]:
            if later.type in (tokenize.INDENT, tokenize.DEDENT):
                break
            if later.type == tokenize.NEWLINE:
                following = next(t for t in tokens[tokens.index((later, start, _)) + 1:]
                                 if t[0].type not in (tokenize.NL, tokenize.COMMENT))
                if following[0].type == tokenize.NAME:
                    line_start = following[1] - following[0].start[1]
                    return text[:line_start] + " " + text[line_start:]
                break


def dropped_comment(text):
    for token, start, end in _tokens_at(text):
        if token.type == tokenize.COMMENT and "fmt:" not in token.string:
            return text[:start].rstrip(" \t") + text[end:]


FAULTS = [changed_string, split_operator, lost_token, changed_indentation, dropped_comment]

GENERATED = (
    "import os\n\n\n"
    "def f(a, b):\n"
    "    # note\n"
    "    x = 'text'\n"
    "    long_name = 22\n"
    "    if a == b ** 2:\n"
    "        return x\n"
    "    return None\n"
)


def real_file():
    path = Path(os.path.dirname(os.__file__)) / "textwrap.py"
    if not path.is_file():
        pytest.skip("no textwrap.py source in this interpreter's library")
    return path.read_text(encoding="utf-8")


@pytest.mark.parametrize("fault", FAULTS, ids=lambda f: f.__name__)
@pytest.mark.parametrize("source", [lambda: GENERATED, real_file], ids=["generated", "real file"])
def test_every_seeded_fault_makes_the_check_fail(source, fault):
    original = source()
    aligned = zorbel.align(original, fences=True, fence_min_lines=1, style="sections")
    assert aligned != original  # the trial starts from a result the check must accept
    assert _zorbel.verify_tokens(original, aligned, target_version=RUNNING)[0] == "same"
    faulty = fault(aligned)
    assert faulty is not None and faulty != aligned
    verdict = _zorbel.verify_tokens(original, faulty, target_version=RUNNING)
    assert verdict[0] == "different", verdict


# --- the aligner's results pass ------------------------------------------------------


@pytest.mark.parametrize("style", ["pep8", "grid"])
@pytest.mark.parametrize("fences", [False, True])
def test_the_aligners_results_over_a_sample_are_proven_by_their_tokens(style, fences):
    checked = 0
    for path in sample_files():
        text = read_like_tokenize(path)
        if text is None:
            continue
        result = zorbel.align(text, style=style, fences=fences)
        verdict = _zorbel.verify_tokens(text, result, target_version=RUNNING)
        assert verdict[0] in ("same", "undecided"), (path, verdict)
        checked += verdict[0] == "same"
    assert checked > 30
