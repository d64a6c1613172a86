"""Fence cost in the pep8 style: time against the number of fenced blocks.

    .venv/bin/python benchmarks/fences.py [--repeats 5]

Aligns a text of N two-line blocks (each padded, so each is fenced), for N
from 1,000 to 64,000, with fences in both spellings and without, and the
standard library of the running interpreter file by file with and without
fences. Prints CPU-time medians (seconds) and the time per block, which stays
flat when the cost grows linearly with the number of blocks.
"""
from __future__ import annotations

import argparse
import os
import statistics
import sys
import time

import _zorbel

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from safe_corpus import read_source, stdlib_files  # noqa: E402

BLOCK = "a = 1\nbbb = 2\n\n"


def cpu(fn, repeats: int) -> float:
    times = []
    for _ in range(repeats):
        start = time.process_time()
        fn()
        times.append(time.process_time() - start)
    return statistics.median(times)


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeats", type=int, default=5)
    args = ap.parse_args()

    print(f"{'blocks':>8} {'no fences s':>12} {'module s':>10} {'black s':>10} {'µs/block':>9}")
    for n in (1000, 8000, 64000):
        text = BLOCK * n
        plain = cpu(lambda: _zorbel.align(text), args.repeats)
        module = cpu(lambda: _zorbel.align(text, fences=True), args.repeats)
        black = cpu(lambda: _zorbel.align(text, fences=True, fence_style="black"), args.repeats)
        print(f"{n:>8,} {plain:>12.4f} {module:>10.4f} {black:>10.4f} {black / n * 1e6:>9.2f}")

    texts = [t for t in (read_source(p) for p in stdlib_files()) if t is not None]
    size = sum(len(t.encode("utf-8", "surrogatepass")) for t in texts) / 1e6
    print(f"\nstandard library: {len(texts):,} files, {size:.1f} MB")
    for label, kwargs in (
        ("pep8, no fences", {}),
        ("pep8, fences (module)", {"fences": True}),
        ("pep8, fences (black)", {"fences": True, "fence_style": "black"}),
    ):
        seconds = cpu(lambda: [_zorbel.align(t, **kwargs) for t in texts], args.repeats)
        print(f"  {label:<24} {seconds:7.3f} s  {size / seconds:7.1f} MB/s")


if __name__ == "__main__":
    main()
