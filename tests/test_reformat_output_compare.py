"""The comparison behind `make test-arm64`: two record files written by
tests/driver/reformat_files, compared byte for byte; any difference, missing
record or empty side fails."""

import subprocess
import sys
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parent.parent / "scripts" / "compare-reformat-outputs.py"


def record(path, style, fences, body, status="ok"):
    return f"{path}\t{style}\t{fences}\t{status}\t{len(body)}\n".encode() + body + b"\n"


# Bodies that hold the record separators themselves: a length, not a line
# end, closes each record.
A = b"x   = 1\nbbb = 2\n"
B = "caf\u00e9\t= 1\n\n1\tgrid\t0\tok\t3\n".encode()

REFERENCE = [("a.py", "grid", 0, A), ("a.py", "grid", 1, A), ("b.py", "grid", 0, B), ("b.py", "grid", 1, B)]


def run(tmp_path, reference, other):
    (tmp_path / "ref").write_bytes(b"".join(record(*r) for r in reference))
    (tmp_path / "other").write_bytes(b"".join(record(*r) for r in other))
    proc = subprocess.run(
        [sys.executable, str(SCRIPT), str(tmp_path / "ref"), str(tmp_path / "other"), "aarch64"],
        capture_output=True, text=True,
    )
    return proc.returncode, proc.stdout


def test_identical_outputs_pass(tmp_path):
    assert run(tmp_path, REFERENCE, REFERENCE) == (0, "aarch64: 2 files compared, 0 files differ\n")


@pytest.mark.parametrize(
    "other, shown",
    [
        # One byte of one fence setting: one file differs, its line is shown.
        (REFERENCE[:3] + [("b.py", "grid", 1, B.replace(b"\t= 1", b" = 1"))], "b.py (grid, fences=1), line 1"),
        # Same bytes, but the core threw on one side.
        (REFERENCE[:1] + [("a.py", "grid", 1, A, "error")] + REFERENCE[2:], "a.py (grid, fences=1): ok against error"),
        # A record missing on one side.
        (REFERENCE[:3], "b.py (grid, fences=1): record missing"),
        # A style only one side has.
        (REFERENCE + [("a.py", "pep8", 0, A)], "a.py (pep8, fences=0): record missing"),
    ],
    ids=["one byte", "status", "missing", "extra style"],
)
def test_any_difference_fails_and_names_the_file(tmp_path, other, shown):
    code, out = run(tmp_path, REFERENCE, other)
    assert code == 1
    assert out.splitlines()[0] == "aarch64: 2 files compared, 1 files differ"
    assert shown in out


def test_no_records_fail(tmp_path):
    assert run(tmp_path, [], []) == (1, "aarch64: 0 files compared, 0 files differ\n")
