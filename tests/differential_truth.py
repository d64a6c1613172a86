"""The truth for the check's differential, run under each CPython 3.8-3.13.

Reads a JSON list of [source, result] pairs from the file named by the first
argument and writes to the file named by the second a JSON list with one
answer per pair: "skip" (this interpreter does not parse the source, or its
tokenize does not read it), "same" (the result parses to the same tree,
comments equal), "unchecked" (the same tree, but tokenize cannot read the
result's comments) or the reason they differ.  The tree is this interpreter's own `ast`; the comments are its
`tokenize` module's COMMENT tokens, trailing white space aside.
"""
import ast
import io
import json
import sys
import tokenize
import warnings


def tree(text):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return ast.dump(ast.parse(text))


def comments(text):
    found = []
    for token in tokenize.generate_tokens(io.StringIO(text).readline):
        if token.type == tokenize.COMMENT:
            found.append(token.string.rstrip(" \t\f"))
    return found


def answer(source, result):
    try:
        expected = tree(source)
    except (SyntaxError, ValueError, MemoryError, RecursionError):
        return "skip"
    try:
        found = tree(result)
    except (SyntaxError, ValueError, MemoryError, RecursionError) as exc:
        return "the result does not parse: %s" % exc
    if found != expected:
        return "another tree"
    try:
        source_comments = comments(source)
    except (SyntaxError, tokenize.TokenError, IndentationError):
        return "skip"
    try:
        result_comments = comments(result)
    except (SyntaxError, tokenize.TokenError, IndentationError):
        # This version's tokenize cannot read a result its parser reads.
        return "unchecked"
    if source_comments != result_comments:
        return "the comments differ"
    return "same"


def main():
    with open(sys.argv[1], encoding="utf-8", errors="surrogatepass") as handle:
        pairs = json.load(handle)
    answers = [answer(source, result) for source, result in pairs]
    with open(sys.argv[2], "w", encoding="utf-8") as handle:
        json.dump(answers, handle)


if __name__ == "__main__":
    main()
