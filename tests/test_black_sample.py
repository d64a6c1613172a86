"""On code already formatted by Black, the pep8 style only widens spaces
that stand: in every line it changes, the text without spaces is the same
and runs of spaces stand at the same places. The code is a sample of the
standard library run through the real Black in a temporary folder."""
from __future__ import annotations

import collections
import os
import re
import shutil
import subprocess
import tokenize
import sys

import pytest

import zorbel
from anchor_check import changed_import_lines, check, ragged_pairs
from safe_corpus import ast_dump, stdlib_files

pytest.importorskip("black")

SAMPLE_SIZE = 160
SPACES = re.compile(" +")


def sample_files():
    files = [p for p in stdlib_files() if os.path.getsize(p) < 40_000 and "test" not in p]
    step = max(1, len(files) // SAMPLE_SIZE)
    return files[::step][:SAMPLE_SIZE]


@pytest.fixture(scope="module")
def black_formatted(tmp_path_factory):
    folder = tmp_path_factory.mktemp("black_sample")
    for index, path in enumerate(sample_files()):
        shutil.copyfile(path, folder / f"m{index:03d}_{os.path.basename(path)}")
    # Black exits 123 for files it cannot format; those are left as they were.
    subprocess.run(
        [sys.executable, "-m", "black", "-q", "--workers", "1", str(folder)],
        capture_output=True,
        timeout=900,
    )
    texts = []
    for path in sorted(folder.iterdir()):
        try:
            texts.append((path.name, path.read_text(encoding="utf-8")))
        except UnicodeDecodeError:
            continue
    return folder, texts


def widening_fault(before: str, after: str):
    """None when `after` differs from `before` only by longer runs of
    spaces, line by line; else the first line that differs otherwise."""
    old, new = before.split("\n"), after.split("\n")
    if len(old) != len(new):
        return f"{len(old)} lines became {len(new)}"
    for number, (a, b) in enumerate(zip(old, new), 1):
        if a == b:
            continue
        if len(b) < len(a) or SPACES.split(a) != SPACES.split(b):
            return f"line {number}: {a!r} -> {b!r}"
    return None


@pytest.mark.parametrize(
    "before, after, ok",
    [
        ("x = 1\n", "x   = 1\n", True),
        ("x = f(a)\n", "x = f (a)\n", False),  # a space where none stood
        ("x = 1,  2\n", "x = 1, 2\n", False),  # narrowed
        ("x = 1\n", "x = 1\ny = 2\n", False),
        ("a, b\n", "a,b  \n", False),
    ],
)
def test_widening_fault_tells_widening_from_other_changes(before, after, ok):
    assert (widening_fault(before, after) is None) == ok


def test_pep8_only_widens_existing_spaces_in_black_output(black_formatted):
    _, texts = black_formatted
    assert len(texts) >= 150
    faults = []
    changed_lines = 0
    for name, text in texts:
        result = zorbel.align(text)
        fault = widening_fault(text, result)
        if fault:
            faults.append(f"{name}: {fault}")
        changed_lines += sum(a != b for a, b in zip(text.split("\n"), result.split("\n")))
    assert not faults, f"{len(faults)} files, first: " + "\n".join(faults[:10])
    assert changed_lines > 100  # the sample really is aligned


# What alignment itself makes pycodestyle report: multiple spaces before an
# operator (E221), after a comma or colon (E241), before a keyword (E272).
# The README names these and how to silence them.
ALIGNMENT_CODES = {"E221", "E241", "E272"}


def pycodestyle_codes(folder):
    result = subprocess.run(
        [sys.executable, "-m", "pycodestyle", "--select=E,W", "--max-line-length=1000", str(folder)],
        capture_output=True,
        text=True,
        timeout=900,
    )
    return collections.Counter(re.findall(r":\d+:\d+: ([EW]\d+) ", result.stdout))


def test_alignment_adds_only_the_documented_pycodestyle_codes(black_formatted, tmp_path):
    pytest.importorskip("pycodestyle")
    folder, texts = black_formatted
    for name, text in texts:
        (tmp_path / name).write_text(zorbel.align(text), encoding="utf-8")
    before, after = pycodestyle_codes(folder), pycodestyle_codes(tmp_path)
    added = {code for code in after if after[code] > before[code]}
    assert added <= ALIGNMENT_CODES, {code: after[code] - before[code] for code in added}
    # The check sees aligned code: keys and rows line up (after a `:` or a
    # comma), and no `=` is padded by default.
    assert "E241" in added and "E221" not in added


EVERY_KIND_BUT_PARAMETERS = ["assign", "annotation", "key", "row", "comment"]


@pytest.mark.parametrize(
    "options",
    [
        {},
        {"fences": True},
        {"fences": True, "fence_style": "black"},
        {"line_ranges": [(40, 120)]},
        {"fences": True, "line_ranges": [(40, 120)]},
    ],
    ids=["plain", "fences", "black-fences", "ranges", "fences-ranges"],
)
def test_pep8_pads_only_at_anchors_of_black_output(black_formatted, options):
    """Every changed gap stands at an anchor, imports change only before
    their comments, no line is padded past 88 columns, the tree is the same
    and a second run changes nothing; neighbouring lines of one kind are
    left ragged far less often than Black leaves them."""
    _, texts = black_formatted
    gap_faults, import_faults, too_long, unstable, trees = [], [], [], [], []
    ragged_before = ragged_after = ragged_every_kind = 0
    for name, text in texts:
        result = zorbel.align(text, **options)
        if zorbel.align(result, **options) != result:
            unstable.append(name)
        if ast_dump(result) != ast_dump(text):
            trees.append(name)
        if options:
            continue
        faults = check(text, result)
        gap_faults += [f"{name}: {f}" for f in faults.gaps]
        import_faults += [f"{name}: {f}" for f in faults.imports]
        too_long += [f"{name}: {f}" for f in faults.too_long]
        ragged_before += ragged_pairs(text)
        ragged_after += ragged_pairs(result)
        # With assignments and annotations asked for too.
        ragged_every_kind += ragged_pairs(zorbel.align(text, align=EVERY_KIND_BUT_PARAMETERS))
    assert not unstable and not trees, (unstable, trees)
    assert not gap_faults, gap_faults[:10]
    assert not import_faults, import_faults[:10]
    assert not too_long, too_long[:10]
    if not options:
        # Tables only, spacing as written and no one-column steps leave many
        # neighbours ragged (about 15% fewer on 3.9's library, over 20% on 3.10's);
        # asking for every kind straightens more of them.
        assert ragged_after * 10 < ragged_before * 9, (ragged_before, ragged_after)
        assert ragged_every_kind < ragged_after, (ragged_after, ragged_every_kind)


def test_pep8_pads_only_at_anchors_of_the_standard_library_as_written(stdlib_sources):
    """The same on code as its authors wrote it (a spread-out sample), where
    hand-made spacing may also narrow at an anchor."""
    faults = []
    checked = 0
    for path, text in stdlib_sources[::25]:
        if ast_dump(text) is None:
            continue
        result = zorbel.align(text)
        try:
            found = check(text, result)
        except (SyntaxError, ValueError, tokenize.TokenError):  # what tokenize refuses
            continue
        checked += 1
        faults += [f"{path}: {f}" for f in found.gaps + found.imports + found.too_long]
    # Most of the sample (the other interpreters' targets take a smaller one).
    assert checked > len(stdlib_sources[::25]) // 2
    assert not faults, faults[:10]


@pytest.mark.parametrize(
    "before, after, fault",
    [
        ("x = 1\n", "x   = 1\n", None),
        ("d = {\n    'a': 1,\n}\n", "d = {\n    'a':   1,\n}\n", None),
        ("f(a, b)\n", "f(a,   b)\n", None),
        ("x = 1  # c\n", "x = 1    # c\n", None),
        ("f(a=1)\n", "f(a =1)\n", "gaps"),  # a keyword argument
        ("x = a + b\n", "x = a  + b\n", "gaps"),  # inside an expression
        ("from a import b\n", "from a  import b\n", "imports"),
        ("import a  # c\n", "import a    # c\n", None),
        ("x = 1\n", "x" + " " * 90 + "= 1\n", "too_long"),
    ],
)
def test_anchor_check_tells_anchor_padding_from_other_changes(before, after, fault):
    faults = check(before, after)
    found = [kind for kind in ("gaps", "imports", "too_long") if getattr(faults, kind)]
    assert found == ([] if fault is None else [fault])


def test_ragged_pairs_counts_neighbours_of_one_kind_at_different_columns():
    assert ragged_pairs("x = 1\nyyy = 2\n") == 1
    assert ragged_pairs("x   = 1\nyyy = 2\n") == 0
    assert ragged_pairs("x = 1\n\nyyy = 2\n") == 0
    assert ragged_pairs("d = {\n    'a': 1,\n    'bbb': 2,\n}\n") == 1
    assert ragged_pairs("x = 1  # a\nyyy = 2  # b\n") == 2  # the `=` and the comment
    assert changed_import_lines("import a  # c\nx = 1\n", "import a    # c\nx = 1\n") == 1
