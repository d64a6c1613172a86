"""The standard library of the running interpreter as a benchmark corpus."""

import io
import os
import sysconfig
import tokenize


def stdlib_files():
    """Every .py file of the standard library, third-party packages left out,
    in a fixed order."""
    root = sysconfig.get_paths()["stdlib"]
    skipped = {"site-packages", "dist-packages", "__pycache__"}
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in skipped)
        for name in sorted(names):
            if name.endswith(".py"):
                yield os.path.join(directory, name)


def read_source(path):
    """The file's text in its declared encoding, or None when it does not decode."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
        return data.decode(encoding)
    except (SyntaxError, UnicodeDecodeError, LookupError):
        return None


def stdlib_sources():
    """(path, text) for every decodable standard-library file."""
    sources = []
    for path in stdlib_files():
        text = read_source(path)
        if text is not None:
            sources.append((path, text))
    return sources
