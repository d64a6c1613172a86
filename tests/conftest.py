"""Shared fixtures: one tokenizer instance and the standard library as a corpus."""

import io
import os
import sysconfig
import tokenize as py_tokenize

import pytest

import _zorbel


@pytest.fixture(scope="session")
def tok():
    """One instance serves every test: the class keeps no state between calls."""
    return _zorbel.PythonLineTokenizer()


def _stdlib_files():
    root = sysconfig.get_paths()["stdlib"]
    skipped_dirs = {"site-packages", "dist-packages", "__pycache__"}
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in skipped_dirs)
        for name in sorted(names):
            if name.endswith(".py"):
                yield os.path.join(directory, name)


def _read_source(path):
    """The file's text in its declared encoding (PEP 263 cookie or BOM, else
    UTF-8), with line ends left as they are; None when it does not decode."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        encoding, _ = py_tokenize.detect_encoding(io.BytesIO(data).readline)
        return data.decode(encoding)
    except (SyntaxError, UnicodeDecodeError, LookupError):
        return None


@pytest.fixture(scope="session")
def stdlib_sources():
    """(path, text) for every decodable .py file of the running interpreter's
    standard library, installed third-party packages left out."""
    sources = []
    for path in _stdlib_files():
        text = _read_source(path)
        if text is not None:
            sources.append((path, text))
    if not sources:
        pytest.skip("no standard library sources found")
    return sources
