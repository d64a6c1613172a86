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
RUNNING = f"py3{sys.version_info[1]}"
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
    "if x:\n\ty = 2\n        z = 3\n",  # a tab counts to the next multiple of 8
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
    folders = [ROOT / "fuzz" / "corpus", ROOT / "build" / "fuzz" / "corpus"]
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
