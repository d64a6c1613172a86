"""The check that stops a write when aligning would change the program.

The command's entry function runs in this process with the alignment step
replaced, so that the aligner appears to misbehave.
"""
from __future__ import annotations

import pytest

from zorbel import aligning, cli

from cli_helpers import ALIGNED, SOURCE

PROGRAM = "import os\n\n\ndef f():\n    x = 1\n    long_name = 22\n    return x\n"


@pytest.fixture
def target(tmp_path, monkeypatch):
    path = tmp_path / "mod.py"
    path.write_text(PROGRAM)
    monkeypatch.chdir(tmp_path)
    return path


def changes_a_value(text, **kwargs):
    return text.replace("long_name = 22", "long_name = 23")


def drops_a_statement(text, **kwargs):
    return text.replace("    return x\n", "")


def breaks_the_syntax(text, **kwargs):
    return text.replace("def f():", "def f()")


@pytest.mark.parametrize(
    "bad_step, line, detail",
    [
        (changes_a_value, 6, "the aligned code is a different program"),
        (drops_a_statement, 7, "the aligned code is a different program"),
        (breaks_the_syntax, 4, "the aligned code does not parse: expected ':'"),
    ],
)
def test_a_different_program_is_not_written(target, monkeypatch, capsys, bad_step, line, detail):
    monkeypatch.setattr(aligning, "align_source", bad_step)
    code = cli.main(["--workers", "1", "mod.py"])
    assert code == 123
    assert target.read_text() == PROGRAM
    err = capsys.readouterr().err
    assert f"error: cannot format mod.py: {detail}; first difference at line {line}" in err
    assert "nothing written" in err
    assert "1 file failed to reformat." in err


def test_check_and_diff_report_the_same_failure(target, monkeypatch, capsys):
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert cli.main(["--check", "mod.py"]) == 123
    assert cli.main(["--diff", "mod.py"]) == 123
    assert capsys.readouterr().out == ""


def test_fast_skips_the_check(target, monkeypatch):
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert cli.main(["--fast", "mod.py"]) == 0
    assert "long_name = 23" in target.read_text()


def test_the_real_step_passes_the_check(target):
    assert cli.main(["mod.py"]) == 0
    assert target.read_text() == PROGRAM.replace(
        "    x = 1\n    long_name = 22\n", "    x         = 1\n    long_name = 22\n"
    )


def test_entry_function_aligns_stdin_in_process(tmp_path, monkeypatch, capsysbinary):
    import io
    import sys

    class FakeStdin:
        buffer = io.BytesIO(SOURCE.encode())

    monkeypatch.setattr(sys, "stdin", FakeStdin)
    assert cli.main(["-"]) == 0
    assert capsysbinary.readouterr().out == ALIGNED.encode()


@pytest.mark.parametrize("step", ["exchange", "rename where there is no exchange"])
def test_a_failed_write_leaves_the_file_and_no_temporary(target, monkeypatch, capsys, step):
    from zorbel import source_io

    def refuse(src, dst):
        raise OSError(28, "No space left on device")

    if step == "exchange":
        monkeypatch.setattr(source_io, "exchange", refuse)
    else:
        monkeypatch.setattr(source_io, "exchange", lambda src, dst: False)
        monkeypatch.setattr(source_io.os, "replace", refuse)
    assert cli.main(["mod.py"]) == 123
    assert target.read_text() == PROGRAM
    assert sorted(p.name for p in target.parent.iterdir()) == ["mod.py"]
    assert "error: cannot format mod.py: cannot write: No space left on device" in (
        capsys.readouterr().err
    )
