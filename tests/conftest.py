"""Shared fixtures: one tokenizer instance and the standard library as a corpus."""

import pytest

import _zorbel
from safe_corpus import read_source, stdlib_files


@pytest.fixture(scope="session")
def tok():
    """One instance serves every test: the class keeps no state between calls."""
    return _zorbel.PythonLineTokenizer()


@pytest.fixture(scope="session")
def stdlib_sources():
    """(path, text) for every decodable .py file of the running interpreter's
    standard library, installed third-party packages left out."""
    sources = []
    for path in stdlib_files():
        text = read_source(path)
        if text is not None:
            sources.append((path, text))
    if not sources:
        pytest.skip("no standard library sources found")
    return sources
