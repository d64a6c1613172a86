"""Throughput of two installed builds of zorbel, measured in one run.

Each build lives in its own virtual environment of the same interpreter (say
the manylinux wheel from ``make wheels`` and the regular ``pip install .``
build). Both read the same corpus, the interpreter's standard library file by
file, and time ``reformat_buffer`` over it; the rounds alternate between the
two builds (one pass of each, then the next round), so that load on a shared
machine falls on both alike. Times are CPU times (user + system) of the child
process; the figure is the median over the rounds.

    python benchmarks/compare_builds.py [--rounds 7] NAME=PYTHON NAME=PYTHON ...

For example:

    python benchmarks/compare_builds.py \\
        wheel=build/wheels/env/smoke-cp310/bin/python source=.venv/bin/python
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
MB = 1_000_000

# Runs in each build's interpreter: one timed pass per line read on stdin.
CHILD = r"""
import gc, json, os, sys, time
sys.path.insert(0, sys.argv[1])
import _zorbel
from corpus import stdlib_sources
texts = [text for _, text in stdlib_sources()]
size = sum(len(t.encode("utf-8", "surrogatepass")) for t in texts)
reformat_buffer = _zorbel.PythonLineTokenizer().reformat_buffer
for t in texts:
    reformat_buffer(t)
print(json.dumps({"files": len(texts), "bytes": size,
                  "module": os.path.realpath(_zorbel.__file__)}), flush=True)
for _ in sys.stdin:
    gc.collect()
    gc.disable()
    c0 = time.process_time()
    for t in texts:
        reformat_buffer(t)
    c1 = time.process_time()
    gc.enable()
    print(c1 - c0, flush=True)
"""


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="+", metavar="NAME=PYTHON")
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    children = []
    for entry in args.builds:
        name, sep, python = entry.partition("=")
        if not sep or not os.path.exists(python):
            parser.error(f"not NAME=PYTHON, or no such interpreter: {entry}")
        proc = subprocess.Popen(
            [os.path.abspath(python), "-c", CHILD, str(HERE)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd="/",
        )
        info = json.loads(proc.stdout.readline())
        children.append((name, proc, info, []))

    corpora = {(info["files"], info["bytes"]) for _, _, info, _ in children}
    if len(corpora) != 1:
        sys.exit(f"the builds read different corpora: {corpora}; use one interpreter")

    for _ in range(args.rounds):
        for _, proc, _, times in children:
            proc.stdin.write("go\n")
            proc.stdin.flush()
            times.append(float(proc.stdout.readline()))
    for _, proc, _, _ in children:
        proc.stdin.close()
        proc.wait()

    files, size = corpora.pop()
    print(f"reformat_buffer file by file: {files} files, {size / MB:.1f} MB, "
          f"median CPU time of {args.rounds} alternating rounds")
    first = None
    for name, _, info, times in children:
        rate = size / MB / statistics.median(times)
        first = first or rate
        print(f"  {name:<10} {rate:7.1f} MB/s  ({rate / first:.3f} x {children[0][0]})  "
              f"{info['module']}")


if __name__ == "__main__":
    main()
