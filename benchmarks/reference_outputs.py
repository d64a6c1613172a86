"""Record, or check against a record, what the installed `_zorbel` returns for
the standard library: a guard that a change for speed changes no result.

    python benchmarks/reference_outputs.py [--out FILE]      # record
    python benchmarks/reference_outputs.py --check [FILE]    # compare

Per file it keeps the sha256 of `reformat_buffer` (fences off and on), of
`reformat_lines` on the split lines (every tenth file), and of `tokenize`,
`format_tokens`, `join_tokens` (several width and code sets),
`tokens_match` and `is_oneline_statement` on every line (the costlier calls
on a sample of lines). A call that raises is recorded by its exception type.

Of the module's `align` it keeps, per file, every style (pep8, grid) in every
fence setting (fences False, None, and True in each fence style), each with
fence_min_lines 1 and 2 and line_length 88 and 40; a CR LF copy of the file,
the second run (align of the aligned text), and line_ranges on every fifth
file, in a chosen set of those settings. Of the equivalence check it keeps
`verify_tokens` verdicts of each file against its aligned results, and
`python_tokens` on every tenth file, under two target versions.
"""

import argparse
import hashlib
import json
import os
import sys
import tempfile

import _zorbel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus import stdlib_sources  # noqa: E402

DEFAULT = "/tmp/zorbel-ref.json"
TOK = _zorbel.PythonLineTokenizer()
CODES = ["L", "R", "C", "x", "l", "r", "c"]


def outcome(fn, *args, **kwargs):
    try:
        return repr(fn(*args, **kwargs))
    except Exception as e:  # the exception type is the result
        return "!" + type(e).__name__


def digest(parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p.encode("utf-8", "surrogatepass"))
        h.update(b"\0")
    return h.hexdigest()


def line_results(lines):
    """Digests of the per-line stages over `lines`."""
    tok_parts, fmt_parts, join_parts, match_parts = [], [], [], []
    prev = []
    for k, line in enumerate(lines):
        try:
            tokens = TOK.tokenize(line)
            tok_parts.append(repr(tokens))
        except Exception as e:
            tok_parts.append("!" + type(e).__name__)
            tokens = None
        if tokens is None:
            continue
        match_parts.append(outcome(TOK.tokens_match, prev, tokens))
        match_parts.append(outcome(TOK.is_oneline_statement, tokens))
        prev = tokens
        if k % 3:
            continue
        fmt_parts.append(outcome(TOK.format_tokens, tokens))
        n = len(tokens)
        join_parts.append(outcome(TOK.join_tokens, tokens))
        join_parts.append(outcome(TOK.join_tokens, tokens, skip_formatting=True))
        widths = [(len(t) + 1 + (i * 7) % 5) for i, t in enumerate(tokens)]
        codes = [CODES[(i + k) % len(CODES)] for i in range(n)]
        join_parts.append(outcome(TOK.join_tokens, tokens, widths, codes))
        join_parts.append(outcome(TOK.join_tokens, tokens, widths, codes, True))
        join_parts.append(outcome(TOK.join_tokens, tokens, [w - 3 for w in widths], ["L"] * n))
        join_parts.append(outcome(TOK.join_tokens, tokens, widths[:-1], codes))
    return {
        "tokenize": digest(tok_parts),
        "format_tokens": digest(fmt_parts),
        "join_tokens": digest(join_parts),
        "match_oneline": digest(match_parts),
    }


STYLES = ("pep8", "grid")
FENCES = ((False, "module"), (None, "module"), (True, "module"), (True, "black"), (True, "skip"))
SETTINGS = [
    dict(style=style, fences=fences, fence_style=fence_style, fence_min_lines=min_lines,
         line_length=length)
    for style in STYLES
    for fences, fence_style in FENCES
    for min_lines in (1, 2)
    for length in (88, 40)
]
# The settings that also run on the CR LF copy, a second time and with line ranges.
SOME = [dict(style=style, fences=fences, fence_style=fence_style)
        for style in STYLES for fences, fence_style in FENCES]
TARGETS = ("py310", "py312")


def setting_name(kwargs):
    return " ".join(f"{k}={v}" for k, v in kwargs.items())


def align_results(index, text):
    """Digests of `align` over `text` in every setting, and of the equivalence
    check's verdicts and tokens."""
    entry = {}
    aligned = {}
    for kwargs in SETTINGS:
        result = outcome(_zorbel.align, text, **kwargs)
        entry["align " + setting_name(kwargs)] = digest([result])
        aligned[setting_name(kwargs)] = result
    crlf = text.replace("\r\n", "\n").replace("\n", "\r\n")
    lines = text.count("\n") + 1
    ranges = [(1, max(1, lines // 4)), (lines // 2 + 1, lines // 2 + 12)]
    for kwargs in SOME:
        name = setting_name(kwargs)
        entry["align crlf " + name] = digest([outcome(_zorbel.align, crlf, **kwargs)])
        try:
            once = _zorbel.align(text, **kwargs)
        except Exception as e:
            entry["align twice " + name] = "!" + type(e).__name__
        else:
            entry["align twice " + name] = digest([outcome(_zorbel.align, once, **kwargs)])
            verdicts = [outcome(_zorbel.verify_tokens, text, once, target_version=t)
                        for t in TARGETS]
            entry["verify " + name] = digest(verdicts)
        if index % 5 == 0:
            entry["align ranges " + name] = digest(
                [outcome(_zorbel.align, text, line_ranges=ranges, **kwargs)])
    if index % 10 == 0:
        entry["python_tokens"] = digest(
            [outcome(_zorbel.python_tokens, text, target_version=t) for t in TARGETS])
    return entry


def debug_trace(text, add_fmt_tag):
    """(result, trace) of reformat_buffer with debug on; the trace is read
    from file descriptor 1, where the native code writes it."""
    sys.stdout.flush()
    saved = os.dup(1)
    with tempfile.TemporaryFile() as f:
        os.dup2(f.fileno(), 1)
        try:
            result = outcome(TOK.reformat_buffer, text, add_fmt_tag, True)
        finally:
            os.dup2(saved, 1)
            os.close(saved)
        f.seek(0)
        trace = f.read()
    return result, hashlib.sha256(trace).hexdigest()


def record():
    files = {}
    for index, (path, text) in enumerate(stdlib_sources()):
        entry = {
            "buffer": digest([outcome(TOK.reformat_buffer, text)]),
            "buffer_fenced": digest([outcome(TOK.reformat_buffer, text, True)]),
        }
        lines = text.split("\n")
        if text.endswith("\n"):
            lines.pop()
        if index % 10 == 0:
            entry["lines"] = digest([outcome(TOK.reformat_lines, lines)])
            entry["lines_fenced"] = digest([outcome(TOK.reformat_lines, lines, True)])
        if index % 200 == 0 and len(text) < 40000:
            r0, t0 = debug_trace(text, False)
            r1, t1 = debug_trace(text, True)
            entry["debug"] = digest([r0, t0, r1, t1])
        entry.update(line_results(lines))
        entry.update(align_results(index, text))
        files[path] = entry
    return files


def digests(files):
    return sum(len(entry) for entry in files.values())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", nargs="?", const=DEFAULT, metavar="FILE")
    parser.add_argument("--out", default=DEFAULT)
    args = parser.parse_args()
    current = record()
    if not args.check:
        with open(args.out, "w") as f:
            json.dump(current, f, indent=0, sort_keys=True)
        print(f"recorded {len(current)} files, {digests(current)} digests, to {args.out}")
        return 0
    with open(args.check) as f:
        reference = json.load(f)
    differences = 0
    for path in sorted(set(reference) | set(current)):
        old, new = reference.get(path), current.get(path)
        if old == new:
            continue
        differences += 1
        if old is None or new is None:
            print(f"{path}: only in {'current' if old is None else 'reference'}")
            continue
        keys = sorted(k for k in set(old) | set(new) if old.get(k) != new.get(k))
        print(f"{path}: {', '.join(keys)} differ")
    print(f"checked {len(current)} files, {digests(current)} digests: {differences} differ")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
