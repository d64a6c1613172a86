"""Every switch of protection over a folder of Python files: for each file,
style and pair (first state, last state), whether aligning in the first
state and then in the last ends where the last state alone would.

    .venv/bin/python scripts/switch_states.py LIB [--styles pep8,sections,grid]
        [--step N] [--jobs N] [--test-folders]

LIB is a standard library's folder (`dirname $(scripts/find-python.sh 3.12)`
is next to `../lib/python3.12`). The states are those of
tests/test_fence_states.py. Prints each pair that ends elsewhere (file,
style, first, last, first differing line) and a count per style.
"""
from __future__ import annotations

import argparse
import io
import os
import sys
import tokenize
from concurrent.futures import ProcessPoolExecutor

import zorbel

ON = [dict(fences=True, fence_style=style, fence_min_lines=lines)
      for style in ("skip", "module", "black") for lines in (1, 2)]
LAST = [dict(fences=True, fence_style=style, fence_min_lines=1)
        for style in ("skip", "module", "black")] + [dict(fences=False)]


def files(root: str, test_folders: bool):
    skipped = {"site-packages", "dist-packages", "__pycache__"}
    if not test_folders:
        skipped |= {"test", "tests", "idle_test", "lib2to3"}
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in skipped)
        for name in sorted(names):
            if name.endswith(".py"):
                yield os.path.join(directory, name)


def read(path: str):
    with open(path, "rb") as f:
        data = f.read()
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
        return data.decode(encoding)
    except (SyntaxError, UnicodeDecodeError, LookupError):
        return None


def name(state: dict) -> str:
    if not state.get("fences"):
        return "no-fences"
    return f"{state['fence_style']}/{state['fence_min_lines']}"


def first_difference(a: str, b: str) -> str:
    for number, (x, y) in enumerate(zip(a.splitlines(), b.splitlines()), 1):
        if x != y:
            return f"line {number}:\n      switch: {x!r}\n      alone:  {y!r}"
    return "line counts differ"


def check(task):
    path, styles = task
    text = read(path)
    if text is None:
        return path, []
    found = []
    for style in styles:
        try:
            alone = [zorbel.align(text, style=style, **last) for last in LAST]
        except Exception:  # not Python zorbel aligns
            continue
        for first in ON:
            protected = zorbel.align(text, style=style, **first)
            for last, expected in zip(LAST, alone):
                result = zorbel.align(protected, style=style, **last)
                if result != expected:
                    found.append((style, name(first), name(last), first_difference(result, expected)))
    return path, found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--styles", default="pep8,sections,grid")
    parser.add_argument("--step", type=int, default=1, help="every N-th file")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--test-folders", action="store_true")
    args = parser.parse_args()
    styles = args.styles.split(",")
    paths = list(files(args.root, args.test_folders))[:: args.step]
    counts = {style: 0 for style in styles}
    with ProcessPoolExecutor(args.jobs) as pool:
        for path, found in pool.map(check, [(p, styles) for p in paths], chunksize=4):
            for style, first, last, where in found:
                counts[style] += 1
                print(f"{os.path.relpath(path, args.root)}  {style}  {first} -> {last}  {where}")
    print(f"{len(paths)} files; pairs that end elsewhere:",
          ", ".join(f"{style} {count}" for style, count in counts.items()))
    return 1 if any(counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
