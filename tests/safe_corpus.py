"""Shared helpers for checks over the running interpreter's standard library."""

import ast
import os
import sys
import sysconfig
import tokenize
import warnings


def stdlib_files():
    """Every .py file of the standard library, sorted, site-packages left out."""
    root = sysconfig.get_paths()["stdlib"]
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in ("site-packages", "dist-packages", "__pycache__"))
        for name in filenames:
            if name.endswith(".py"):
                found.append(os.path.join(dirpath, name))
    return sorted(found)


def read_source(path):
    """The file's text read with its declared encoding, or None if undecodable."""
    try:
        with tokenize.open(path) as f:
            return f.read()
    except (SyntaxError, UnicodeDecodeError, LookupError, OSError):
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
