"""Typed code (overloads, protocols, stubs) through the formatters and back.

The small cases run on every `make test` with the Black and ruff of the test
extra: each is a shape that a formatter treats on its own (a body on the
header line, a definition right under another, a stub file, a header whose
body follows it) and after `formatter; zorbel --fences` the formatter's own
check passes at once, the tree is unchanged and pycodestyle adds only the
alignment codes.

`make test-typed` (ZORBEL_TYPED=1) runs the whole round trip of
`typed_round_trip.py` over mypy's typeshed stubs and the typed modules of
well-known packages, through Black 24.10, 25.12, 26.10 (the newest under
Python 3.10) and the newest 26.x, ruff 0.8 and the newest ruff, each from its
own cached venv.
"""
from __future__ import annotations

import os
import platform
import re
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from zorbel.aligning import align_source
from zorbel.mode import AlignKind, Mode
from cli_helpers import BIN, run_zorbel
from safe_corpus import ast_dump
from test_formatter_fences import formatter

import typed_round_trip

MARK = "# zorbel  # fmt: skip"

# (file name, formatted source): each holds padding that needs protection.
SHAPES = {
    # The header's last line holds the body: a mark there moves the `...`.
    "overloads.py": '''
        from typing import overload

        LIMIT = 10


        @overload
        def scale(
            value: int,
            factor: int = 1,
            clamp_to_range: bool = False,
        ) -> int: ...
        @overload
        def scale(value: float, factor: float = 1.0) -> float: ...
        def scale(value, factor=1, clamp_to_range=False):
            return value * factor
    ''',
    # The same right after the imports (no fence line may stand there).
    "overloads_after_imports.py": '''
        from typing import overload


        @overload
        def scale(
            value: int,
            factor: int = 1,
            clamp_to_range: bool = False,
        ) -> int: ...
        @overload
        def scale(value: float, factor: float = 1.0) -> float: ...
        def scale(value, factor=1, clamp_to_range=False):
            return value * factor
    ''',
    # Methods: a later overload right under an earlier one.
    "overload_methods.py": '''
        from typing import Protocol, overload

        SCALE = 1


        class Scaler(Protocol):
            name: str
            default_factor: float

            @overload
            def scale(self, value: float) -> float: ...
            @overload
            def scale(
                self,
                value: int,
                clamp_to_range: bool = False,
                round_half_even: bool = True,
            ) -> int: ...
            def scale(self, value, clamp_to_range=False, round_half_even=True):
                return value
    ''',
    # A decorated method whose parameters carry aligned comments: no pair
    # may close between its header and its docstring.
    "header_comments.py": '''
        class Client:
            @property
            def connect(
                self,
                host: str = "localhost",  # where
                port_name: str = "http",  # service name
            ) -> None:  # nothing
                """Connect."""
                return None
    ''',
    # Compound one-liners with aligned trailing comments.
    "oneliner_comments.py": '''
        def clamp(value, low, high):
            if value < low: return low  # below
            if value > high: return high  # above the range
            return value
    ''',
    # A stub file: class bodies, module constants and overloads.
    "shapes.pyi": '''
        from typing import Protocol, overload

        MAX_WIDTH: int
        DEFAULT_NAME: str
        ENCODING_ERRORS: str

        class Point(Protocol):
            x: float
            label: str
            identifier: int
            def norm(self) -> float: ...

        class Empty(Protocol): ...

        @overload
        def scale(value: float) -> float: ...
        @overload
        def scale(
            value: int,
            clamp_to_range: bool = False,
            round_half_even: bool = True,
        ) -> int: ...
    ''',
}

TOOLS = ["black", "ruff"]


def _pycodestyle(path: Path) -> list:
    result = subprocess.run(
        [sys.executable, "-m", "pycodestyle", "--max-line-length=88", "--select=E,W",
         "--ignore=E203,E701,E704,W503,E301,E302,E305,E306,E501", str(path)],
        capture_output=True, text=True,
    )
    return re.findall(r":\d+:\d+: (\w+)", result.stdout)


@pytest.mark.parametrize("name", sorted(SHAPES))
@pytest.mark.parametrize("tool", TOOLS)
def test_a_typed_shape_settles_in_one_round(tmp_path, tool, name):
    path = tmp_path / name
    path.write_text(textwrap.dedent(SHAPES[name]).lstrip("\n"))
    assert formatter(tool, path).returncode == 0
    formatted = path.read_text()
    codes_before = _pycodestyle(path)

    result = run_zorbel("--fences", path.name, cwd=tmp_path)
    assert result.returncode == 0, result.stderr.decode()
    aligned = path.read_text()
    assert ast_dump(aligned) == ast_dump(formatted)

    check = formatter(tool, path, check=True)
    assert check.returncode == 0, aligned + check.stdout + check.stderr
    added = set(_pycodestyle(path)) - set(codes_before)
    assert added <= {"E221", "E241", "E272"}, (added, aligned)
    assert run_zorbel("--fences", "--check", path.name, cwd=tmp_path).returncode == 0


FENCES = Mode(fences=True)  # the command's defaults: skip marks, two padded lines


def _align(source: str) -> str:
    return align_source(textwrap.dedent(source).lstrip("\n"), FENCES)


def test_only_the_padded_lines_get_a_mark():
    with_assignments = Mode(fences=True, align=(AlignKind.ASSIGN,))
    out = align_source(textwrap.dedent('''
        host = "localhost"
        port = 80
        timeout = 30
    ''').lstrip("\n"), with_assignments)
    lines = out.splitlines()
    assert lines[0].endswith(MARK) and lines[1].endswith(MARK)
    assert lines[2] == "timeout = 30"
    # Marks come off and go back on the same lines.
    assert align_source(out, with_assignments) == out


def test_a_statement_whose_last_padded_line_ends_a_bracket_gets_one_mark():
    out = _align('''
        TABLE = {
            "name": 1,
            "identifier": 2,
            "id": 3,
        }
    ''')
    assert out.count(MARK) == 1 and out.splitlines()[-1] == "}  " + MARK


@pytest.mark.parametrize(
    "source",
    [
        # overloads: a pair around the padded one, the other stays
        '''
        X = 1


        @overload
        def scale(value: float) -> float: ...
        def scale(
            value: int,
            factor: int = 1,
            clamp_to_range: bool = False,
        ) -> int: ...
        ''',
        '''
        X = 1


        @overload
        def scale(
            value: int,
            factor: int = 1,
            clamp_to_range: bool = False,
        ) -> int: ...
        ''',
        '''
        class P(Protocol):
            name: str = ""
            identifier: int = 0
            def norm(self): return self.name  # the name
            def longer_name(self): return 0  # zero
        ''',
    ],
)
def test_no_mark_shares_a_line_with_a_one_line_body(source):
    out = _align(source)
    for line in out.splitlines():
        if line.endswith(MARK):
            body = line[: -len(MARK)].rstrip()
            assert not re.search(r":\s*(\.\.\.|return\b.*)$", body), line
    assert align_source(out, FENCES) == out


@pytest.mark.parametrize(
    "source, reason",
    [
        ('''
        import os


        @decorate
        def connect(
            host: str = "localhost",
            port_name: str = "http",
            retries: int = 3,
        ) -> str: ...
        ''', "after the imports"),
        ('''
        class A:
            @property
            def connect(
                self,
                host: str = "localhost",  # where
                port_name: str = "http",  # service
            ) -> None:  # nothing
                """Connect."""
        ''', "between a header and its body"),
        ('''
        X = 1


        def version() -> str: ...
        def scale(
            value: int,
            factor: int = 1,
            clamp_to_range: bool = False,
        ) -> int: ...
        ''', "right under a definition"),
        ('''
        if sys.platform == "win32":
            class _Unspecified: ...

            def change_sequence(
                seq: _SequenceType,
                action: str,
                sequence_number: int | type[_Unspecified] = ...,
            ) -> None: ...
        ''', "one blank line above a definition, as in a stub file"),
    ],
)
def test_where_no_protection_holds_the_statement_stays_as_written(source, reason):
    text = textwrap.dedent(source).lstrip("\n")
    out = align_source(text, FENCES)
    assert out == text, reason


@pytest.mark.skipif(os.environ.get("ZORBEL_TYPED") != "1",
                    reason="the whole typed round trip runs in `make test-typed`")
@pytest.mark.skipif(platform.python_implementation() != "CPython",
                    reason="mypy and the typed packages are not installed under PyPy")
@pytest.mark.parametrize("name", list(typed_round_trip.FORMATTERS))
def test_typed_corpus_round_trip(tmp_path, name):
    files = typed_round_trip.corpus()
    assert sum(n.startswith("stub__") for n, _ in files) > 50
    assert sum(n.startswith("py__") for n, _ in files) > 20
    outcome = typed_round_trip.round_trip(name, files, tmp_path)
    assert outcome.files > 0.9 * len(files)
    assert outcome.marks > 0
    assert outcome.failures == []
    assert outcome.unsettled == []
    assert outcome.tree_changed == []
    # The check passes right after `zorbel --fences` on every file.
    assert outcome.second_round == []
