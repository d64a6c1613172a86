"""Over the whole standard library, reformatting never changes the program,
and with fences a second run changes nothing."""

import multiprocessing
import os

from safe_corpus import check_file, stdlib_files


def run_all(paths):
    workers = min(4, os.cpu_count() or 1)
    if workers == 1:
        return [check_file(p) for p in paths]
    with multiprocessing.get_context("fork").Pool(workers) as pool:
        return pool.map(check_file, paths, chunksize=16)


def test_stdlib_reformats_to_the_same_program():
    paths = stdlib_files()
    results = run_all(paths)
    checked = [(p, r) for p, r in zip(paths, results) if r is not None]
    failing = [(p, r) for p, r in checked if r]

    counts = {}
    for _, problems in failing:
        for kind, flag, *_ in problems:
            counts[kind, flag] = counts.get((kind, flag), 0) + 1
    print(f"\nfiles checked: {len(checked)}")
    for flag in (False, True):
        print(f"add_fmt_tag={flag}: AST changed in {counts.get(('ast', flag), 0)} files")
    print(f"add_fmt_tag=True: not idempotent in {counts.get(('idempotent', True), 0)} files")

    assert len(checked) > 100
    if failing:
        path, problems = failing[0]
        kind, flag, line, before, after = problems[0]
        raise AssertionError(
            f"{len(failing)} files fail; first: {path} ({kind}, add_fmt_tag={flag}) "
            f"line {line}:\n  before: {before!r}\n  after:  {after!r}"
        )
