"""Shared helpers for checks over the running interpreter's standard library."""

import ast
import io
import os
import sys
import sysconfig
import tokenize
import warnings


def stdlib_files():
    """Every .py file of the running interpreter's standard library, in a fixed
    order, installed third-party packages left out."""
    root = sysconfig.get_paths()["stdlib"]
    skipped_dirs = {"site-packages", "dist-packages", "__pycache__"}
    found = []
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in skipped_dirs)
        found.extend(os.path.join(directory, name) for name in sorted(names) if name.endswith(".py"))
    return found


def read_source(path):
    """The file's text in its declared encoding (coding cookie or BOM, else
    UTF-8), with line ends left as they are; None when it does not decode."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
        return data.decode(encoding)
    except (SyntaxError, UnicodeDecodeError, LookupError):
        return None


def ast_dump(source):
    """ast.dump of the source, or None when it does not compile."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            return ast.dump(ast.parse(source))
        except (SyntaxError, ValueError, MemoryError, RecursionError):
            return None


def first_difference(a, b):
    """(1-based line number, line of a, line of b) of the first differing line."""
    la, lb = a.splitlines(), b.splitlines()
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return i + 1, x, y
    n = min(len(la), len(lb))
    return n + 1, (la[n] if n < len(la) else "<end>"), (lb[n] if n < len(lb) else "<end>")


sys.setrecursionlimit(max(sys.getrecursionlimit(), 10000))


def check_file(path):
    """Reformats one file with both flag values and checks the result.

    Returns None when the file cannot be read or does not compile; otherwise
    a list of problems, each (kind, add_fmt_tag, line number, before, after),
    where kind is "ast" (the output is another program or none) or "idempotent"
    (a second run with fences changes the fenced output).
    """
    import _zorbel

    source = read_source(path)
    if source is None:
        return None
    reference = ast_dump(source)
    if reference is None:
        return None
    tok = _zorbel.PythonLineTokenizer()
    problems = []
    for add_fmt_tag in (False, True):
        output = tok.reformat_buffer(source, add_fmt_tag)
        if output != source and ast_dump(output) != reference:
            problems.append(("ast", add_fmt_tag) + first_difference(source, output))
        if add_fmt_tag:
            again = tok.reformat_buffer(output, True)
            if again != output:
                problems.append(("idempotent", True) + first_difference(output, again))
    return problems


def heavy_corpus_target():
    """True in the plain CPython 3.10 target, where the checks over the whole
    corpus run; the other targets (PyPy, 3.11-3.13, the unsigned-char and the
    ASan builds) run them on a sample of it, to keep CI's time in bounds.
    ZORBEL_HEAVY_CORPUS=1 or 0 forces the choice."""
    import platform

    forced = os.environ.get("ZORBEL_HEAVY_CORPUS")
    if forced is not None:
        return forced == "1"
    return (
        platform.python_implementation() == "CPython"
        and sys.version_info[:2] == (3, 10)
        and "asan" not in os.environ.get("LD_PRELOAD", "")
        and not sys.prefix.rstrip("/").endswith("-unsigned")
    )
