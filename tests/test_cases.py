"""The layout styles case by case: every file in tests/cases holds a flags
line, an input and, after a `# output` line, the exact output.

    # flags: style=pep8 fences fence-style=skip fence-min-lines=2 align=assign
    x = 1
    long_name = 22
    # output
    ...

For every case the output is the expected one, the syntax tree is the
input's, and aligning the output again changes nothing.
"""
from __future__ import annotations

import ast
from pathlib import Path

import pytest

import zorbel

CASES = Path(__file__).parent / "cases"
OUTPUT_MARK = "# output\n"


def read_case(path: Path):
    text = path.read_text(encoding="utf-8")
    flags_line, rest = text.split("\n", 1)
    assert flags_line.startswith("# flags:"), path
    source, expected = rest.split(OUTPUT_MARK, 1)
    options = {"style": "pep8", "fences": False}
    for flag in flags_line[len("# flags:"):].split():
        if flag == "fences":
            options["fences"] = True
        elif flag == "keep-fences":  # neither --fences nor --no-fences
            options["fences"] = None
        elif flag.startswith("style="):
            options["style"] = flag[len("style="):]
        elif flag.startswith("line_length="):
            options["line_length"] = int(flag[len("line_length="):])
        elif flag.startswith("fence-style="):
            options["fence_style"] = flag[len("fence-style="):]
        elif flag.startswith("align="):
            options["align"] = [kind for kind in flag[len("align="):].split(",") if kind]
        elif flag.startswith("fence-min-lines="):
            options["fence_min_lines"] = int(flag[len("fence-min-lines="):])
        else:
            raise ValueError(f"{path.name}: unknown flag {flag!r}")
    return source, expected, options


CASE_FILES = sorted(CASES.glob("*.py"))


def test_there_are_cases_for_both_styles():
    styles = {read_case(path)[2]["style"] for path in CASE_FILES}
    assert styles == {"pep8", "sections", "grid"}


@pytest.mark.parametrize("path", CASE_FILES, ids=[path.stem for path in CASE_FILES])
def test_case(path):
    source, expected, options = read_case(path)
    result = zorbel.align(source, **options)
    assert result == expected
    assert ast.dump(ast.parse(result)) == ast.dump(ast.parse(source))
    assert zorbel.align(result, **options) == result
