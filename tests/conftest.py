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


@pytest.fixture(autouse=True, scope="session")
def _private_cache_folder(tmp_path_factory):
    """The command's cache lives in the session's temporary folder, not the user's."""
    import os

    folder = tmp_path_factory.mktemp("zorbel-cache")
    previous = os.environ.get("ZORBEL_CACHE_DIR")
    os.environ["ZORBEL_CACHE_DIR"] = str(folder)
    yield folder
    if previous is None:
        os.environ.pop("ZORBEL_CACHE_DIR", None)
    else:
        os.environ["ZORBEL_CACHE_DIR"] = previous
