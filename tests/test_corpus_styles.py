"""Both layout styles over the standard library, with and without fences:
the syntax tree never changes, and a second run changes no file.

The whole corpus is checked in the plain CPython 3.10 target; the other
targets check every tenth file (safe_corpus.heavy_corpus_target)."""
from __future__ import annotations

import pytest

import zorbel
from safe_corpus import ast_dump, first_difference, heavy_corpus_target

COMBINATIONS = [(style, fences) for style in ("pep8", "grid") for fences in (False, True)]
# Neither --fences nor --no-fences: zorbel's own protection kept, none added.
COMBINATIONS.append(("pep8", None))


@pytest.fixture(scope="module")
def corpus(stdlib_sources):
    """(path, text, tree) for the files that parse."""
    step = 1 if heavy_corpus_target() else 10
    files = []
    for path, text in stdlib_sources[::step]:
        tree = ast_dump(text)
        if tree is not None:
            files.append((path, text, tree))
    return files


@pytest.mark.parametrize("style, fences", COMBINATIONS)
def test_tree_unchanged_and_second_run_changes_nothing(corpus, style, fences):
    faults = []
    changed = 0
    for path, text, tree in corpus:
        result = zorbel.align(text, style=style, fences=fences)
        if result != text:
            changed += 1
            if ast_dump(result) != tree:
                faults.append(("tree", path) + first_difference(text, result))
        again = zorbel.align(result, style=style, fences=fences)
        if again != result:
            faults.append(("second run", path) + first_difference(result, again))
    assert not faults, f"{len(faults)} faults, first: {faults[:5]}"
    # The corpus really is aligned (the default aligns tables only).
    assert changed > len(corpus) // (20 if style == "pep8" else 4)
