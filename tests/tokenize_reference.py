"""The tokens of the standard `tokenize` module, in the form the equivalence
check's own tokenizer is compared in (tests/test_verify_tokens.py).

Run under the interpreter whose rules are wanted:
    python tokenize_reference.py LISTING      one "path<TAB>digest<TAB>compiles" line
                                              per file (compiles: 1 or 0)
    python tokenize_reference.py --show PATH  the normalized tokens of one file
A file that `tokenize` rejects, or gives an ERRORTOKEN, has the digest "-".
Plain Python 3.8+, no imports from the project.
"""
from __future__ import annotations

import hashlib
import json
import sys
import tokenize
import warnings

# Kinds whose text the comparison leaves out: line endings are spelled
# differently, and an FSTRING_MIDDLE's text is decoded by `tokenize` (`{{`
# becomes `{`, `\N{...}` its character) while the check keeps the bytes.
KIND_ONLY = {"NEWLINE", "NL", "DEDENT", "ENDMARKER"}


def normalize(tokens):
    """(kind, text, line) triples as compared: one FSTRING_MIDDLE per run of
    them, without text or line, and no empty FSTRING_MIDDLE."""
    out = []
    for kind, text, line in tokens:
        if kind == "FSTRING_MIDDLE":
            if text == "" or (out and out[-1][0] == "FSTRING_MIDDLE"):
                continue
            text, line = "", 0
        elif kind in KIND_ONLY:
            text = ""
        out.append((kind, text, line))
    return out


def digest(tokens):
    return hashlib.sha256(json.dumps(tokens).encode("utf-8", "surrogatepass")).hexdigest()


def reference_tokens(path):
    """The normalized tokens of the file, or None when tokenize rejects it."""
    try:
        with tokenize.open(path) as handle:
            raw = [
                (tokenize.tok_name[t.type], t.string, t.start[0])
                for t in tokenize.generate_tokens(handle.readline)
            ]
    except (SyntaxError, tokenize.TokenError, UnicodeDecodeError, ValueError):
        return None
    if any(kind == "ERRORTOKEN" for kind, _, _ in raw):
        return None
    return normalize(raw)


def compiles(path):
    """1 when the interpreter compiles the file, else 0."""
    try:
        with open(path, "rb") as handle:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                compile(handle.read(), path, "exec", dont_inherit=True)
    except (SyntaxError, ValueError, MemoryError, RecursionError):
        return 0
    return 1


def main(argv):
    if argv[0] == "--show":
        print(json.dumps(reference_tokens(argv[1])))
        return 0
    with open(argv[0], encoding="utf-8") as listing:
        paths = listing.read().splitlines()
    out = sys.stdout
    for path in paths:
        tokens = reference_tokens(path)
        out.write(f"{path}\t{'-' if tokens is None else digest(tokens)}\t{compiles(path)}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
