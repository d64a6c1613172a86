"""What `--fences` costs on Black-formatted code: lines, fenced share, checker codes.

    .venv/bin/python benchmarks/fence_clutter.py [--count 400] [--black PATH]
        [--build NAME=PYTHON ...]

A spread-out sample of the running interpreter's standard library (tests
left out) is formatted with Black in a temporary folder; files Black does not
settle on are dropped. Each build (an interpreter with zorbel installed; by
default the running one) then aligns every file with fences in each
protection style it knows (`skip`, `module`, `black`), and the script prints
per style:

- added lines per 1,000 lines of the formatted code;
- skip marks per 1,000 lines, and how many of them sit on runs of one-line
  statements (the alternative for such a run is one fence pair: the figures
  for that choice are printed beside it);
- the share of lines inside fence pairs, and the largest fenced region;
- the pycodestyle codes whose count went up (Black's line length, 88), with
  their increase.

A build that predates `fence-min-lines` and the `skip` style is driven with
the options it has (`--build main=/path/to/python`).
"""
from __future__ import annotations

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from safe_corpus import read_source, stdlib_files  # noqa: E402

# Run by each build's interpreter: aligns the files named in the JSON request
# on standard input and writes each result next to it, with a suffix.
CHILD = r"""
import json, sys, _zorbel
request = json.load(sys.stdin)
kwargs = dict(request["kwargs"])
try:
    _zorbel.align("x = 1\n", fences=True, fence_style=kwargs["fence_style"])
except ValueError:
    print("unsupported"); sys.exit(0)
try:
    _zorbel.align("x = 1\n", fence_min_lines=1)
except TypeError:
    kwargs.pop("fence_min_lines", None)
for path in request["paths"]:
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    with open(path + request["suffix"], "w", encoding="utf-8", newline="") as f:
        f.write(_zorbel.align(text, fences=True, **kwargs))
print("ok")
"""

FENCE_OFF = re.compile(r"^\s*#\s*fmt:\s*off\s*$")
FENCE_ON = re.compile(r"^\s*#\s*fmt:\s*on\s*$")
MARK = "# zorbel  # fmt: skip"
ONE_LINER = re.compile(r"^\s*[^\s)\]}]")  # a mark line that does not close brackets


def sample(count: int):
    candidates = [p for p in stdlib_files() if not re.search(r"[/\\](test|tests|lib2to3|idle_test)[/\\]", p)]
    step = max(1, len(candidates) // (count + count // 4))
    chosen = []
    for path in candidates[::step]:
        text = read_source(path)
        if text is not None and text.isascii():
            chosen.append((path, text))
    return chosen[:count]


def pycodestyle_counts(paths) -> collections.Counter:
    out = subprocess.run(
        [sys.executable, "-m", "pycodestyle", "--max-line-length=88", "--format=%(code)s", *paths],
        capture_output=True,
        text=True,
    ).stdout
    return collections.Counter(out.split())


def fenced_regions(lines):
    """(length) of each region between a fmt: off line and its fmt: on line."""
    regions, start = [], None
    for k, line in enumerate(lines):
        if start is None and FENCE_OFF.match(line):
            start = k
        elif start is not None and FENCE_ON.match(line):
            regions.append(k - start - 1)
            start = None
    return regions


def measure(before: dict, after: dict) -> dict:
    lines_before = sum(len(t.splitlines()) for t in before.values())
    lines_after = sum(len(t.splitlines()) for t in after.values())
    regions, marks, run_marks, runs = [], 0, 0, 0
    for text in after.values():
        lines = text.splitlines()
        regions.extend(fenced_regions(lines))
        previous = False
        for line in lines:
            marked = line.rstrip().endswith(MARK)
            marks += marked
            # A one-line statement: its line neither closes brackets nor ends a header.
            code = line.rstrip()[: -len(MARK)].rstrip()
            one = marked and ONE_LINER.match(line) is not None and not code.endswith(":")
            run_marks += one
            runs += one and not previous
            previous = one
    # A module pair around each run of marked one-line statements instead.
    pair_added = 2 * runs
    return {
        "lines": lines_before,
        "added": (lines_after - lines_before) * 1000 / lines_before,
        "marks": marks * 1000 / lines_before,
        "run_marks": run_marks,
        "runs": runs,
        "pair_added": pair_added * 1000 / lines_before,
        "pair_inside": run_marks * 100 / lines_before,
        "inside": sum(regions) * 100 / max(1, lines_after),
        "largest": max(regions, default=0),
        "regions": len(regions),
    }


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=400)
    ap.add_argument("--black", default=shutil.which("black") or os.path.join(os.path.dirname(sys.executable), "black"))
    ap.add_argument("--build", action="append", default=[], metavar="NAME=PYTHON")
    ap.add_argument("--keep", help="folder to keep the files in (default: a temporary one)")
    args = ap.parse_args()
    builds = [b.split("=", 1) for b in args.build] or [["this", sys.executable]]

    root = Path(args.keep or tempfile.mkdtemp(prefix="fence-clutter-"))
    root.mkdir(parents=True, exist_ok=True)
    paths = []
    for index, (source, text) in enumerate(sample(args.count)):
        path = root / f"m{index:03d}_{Path(source).name}"
        path.write_text(text)
        paths.append(path)
    env = dict(os.environ, BLACK_CACHE_DIR=str(root / ".black-cache"))
    subprocess.run([args.black, "-q", str(root)], env=env)
    unsettled = subprocess.run([args.black, "--check", str(root)], capture_output=True, text=True, env=env)
    paths = [p for p in paths if p.name not in unsettled.stderr + unsettled.stdout]
    before = {p: p.read_text() for p in paths}
    base_codes = pycodestyle_counts([str(p) for p in paths])
    print(f"{len(paths)} Black-formatted files, {sum(len(t.splitlines()) for t in before.values()):,} lines")
    print(
        f"{'build':<8} {'style':<7} {'added/1k':>9} {'marks/1k':>9} {'inside %':>9} {'largest':>8} "
        f"{'pairs':>6}  codes added (count)"
    )
    alternatives = []
    for name, python in builds:
        for style in ("skip", "module", "black"):
            suffix = f".{name}-{style}.out"
            request = {"paths": [str(p) for p in paths], "suffix": suffix,
                       "kwargs": {"fence_style": style, "fence_min_lines": 2}}
            done = subprocess.run([python, "-c", CHILD], input=json.dumps(request), capture_output=True, text=True)
            if done.stdout.strip() != "ok":
                if done.returncode != 0:
                    print(done.stderr[-2000:])
                continue
            after = {}
            for p in paths:
                out = Path(str(p) + suffix)
                after[p] = out.read_text()
                shutil.copy(out, out.with_name(out.name + ".py"))
            figures = measure(before, after)
            codes = pycodestyle_counts([str(p) + suffix + ".py" for p in paths])
            added = {c: codes[c] - base_codes.get(c, 0) for c in codes if codes[c] > base_codes.get(c, 0)}
            print(
                f"{name:<8} {style:<7} {figures['added']:>9.2f} {figures['marks']:>9.2f} "
                f"{figures['inside']:>9.2f} {figures['largest']:>8} {figures['regions']:>6}  "
                + ", ".join(f"{c} (+{n})" for c, n in sorted(added.items()))
            )
            if style == "skip":
                alternatives.append((name, figures))
    for name, f in alternatives:
        print(
            f"\n{name}, skip: {f['run_marks']} marks on {f['runs']} runs of one-line statements; "
            f"one module pair per run instead would add {f['pair_added']:.2f} lines per 1,000 "
            f"and put {f['pair_inside']:.2f}% of the lines inside fences"
        )


if __name__ == "__main__":
    main()
