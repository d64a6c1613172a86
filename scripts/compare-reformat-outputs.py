#!/usr/bin/env python3
"""Compares the record files that tests/driver/reformat_files writes for two
builds of the core, record by record and byte for byte.

    compare-reformat-outputs.py REFERENCE OTHER [LABEL]

Prints "LABEL: N files compared, M files differ" and, for the first few files
that differ, the style, the fence setting and the first line that differs.
Exits 1 when any record differs, is missing or is extra, or when a file holds
no records at all."""

import sys

SHOWN = 5


def records(path):
    """{(file, style, fences): (status, bytes)} in the order of the file."""
    found = {}
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    while pos < len(data):
        end = data.index(b"\n", pos)
        name, style, fences, status, length = data[pos:end].rsplit(b"\t", 4)
        start = end + 1
        stop = start + int(length)
        if data[stop:stop + 1] != b"\n":
            raise ValueError(f"{path}: record for {name!r} is cut short")
        found[(name, style, fences)] = (status, data[start:stop])
        pos = stop + 1
    return found


def first_line_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for number, (x, y) in enumerate(zip(la, lb), 1):
        if x != y:
            return number, x, y
    n = min(len(la), len(lb))
    return n + 1, (la[n] if n < len(la) else b"<end>"), (lb[n] if n < len(lb) else b"<end>")


def main():
    reference, other = records(sys.argv[1]), records(sys.argv[2])
    label = sys.argv[3] if len(sys.argv) > 3 else sys.argv[2]
    files = {key[0] for key in reference} | {key[0] for key in other}
    differing = {}
    for key in sorted(set(reference) | set(other)):
        if reference.get(key) != other.get(key):
            differing.setdefault(key[0], key)
    print(f"{label}: {len(files)} files compared, {len(differing)} files differ")
    for name, key in list(differing.items())[:SHOWN]:
        style, fences = key[1].decode(), key[2].decode()
        if key not in reference or key not in other:
            print(f"  {name.decode(errors='replace')} ({style}, fences={fences}): record missing on one side")
            continue
        (s1, a), (s2, b) = reference[key], other[key]
        if a == b:
            print(f"  {name.decode(errors='replace')} ({style}, fences={fences}): "
                  f"{s1.decode()} against {s2.decode()}, same bytes")
            continue
        line, x, y = first_line_difference(a, b)
        print(f"  {name.decode(errors='replace')} ({style}, fences={fences}), line {line}:")
        print(f"    reference ({s1.decode()}): {x[:200].decode(errors='replace')!r}")
        print(f"    {label} ({s2.decode()}): {y[:200].decode(errors='replace')!r}")
    return 1 if differing or not files else 0


if __name__ == "__main__":
    sys.exit(main())
