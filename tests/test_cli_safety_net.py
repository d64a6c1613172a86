"""The check that stops a write when aligning would change the program.

The command's entry function runs in this process with the alignment step
replaced, so that the aligner appears to misbehave.
"""
from __future__ import annotations

import sys

import pytest

from zorbel import aligning, cli, safety

from cli_helpers import ALIGNED, SOURCE

# A function whose two assignments the sections style aligns (the default
# leaves steps of a function body as written).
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


def drops_a_comment(text, **kwargs):
    return text.replace("  # the answer", "")


@pytest.mark.parametrize(
    "bad_step, verify, line, detail",
    [
        (changes_a_value, "tokens", 6, "the aligned code is a different program"),
        (drops_a_statement, "tokens", 7, "the aligned code is a different program"),
        (breaks_the_syntax, "tokens", 4, "the aligned code is a different program"),
        (drops_a_comment, "tokens", 5,
         "the aligned code changes comments: a comment is missing or changed"),
        (changes_a_value, "tree", 6, "the aligned code is a different program"),
        (breaks_the_syntax, "tree", 4, "the aligned code is a different program"),
    ],
)
def test_a_different_program_is_not_written(
    target, monkeypatch, capsys, bad_step, verify, line, detail
):
    target.write_text(PROGRAM.replace("x = 1\n", "x = 1  # the answer\n"))
    before = target.read_text()
    monkeypatch.setattr(aligning, "align_source", bad_step)
    code = cli.main(["--style", "sections", "--workers", "1", "--verify", verify, "mod.py"])
    assert code == 123
    assert target.read_text() == before
    err = capsys.readouterr().err
    assert f"error: cannot format mod.py: {detail}; first difference at line {line}" in err
    assert "nothing written" in err
    assert "1 file failed to reformat." in err


def test_check_and_diff_report_the_same_failure(target, monkeypatch, capsys):
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert cli.main(["--style", "sections", "--check", "mod.py"]) == 123
    assert cli.main(["--style", "sections", "--diff", "mod.py"]) == 123
    assert capsys.readouterr().out == ""


def test_fast_skips_the_check(target, monkeypatch):
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert cli.main(["--style", "sections", "--fast", "mod.py"]) == 0
    assert "long_name = 23" in target.read_text()


def test_the_real_step_passes_the_check(target):
    assert cli.main(["--style", "sections", "mod.py"]) == 0
    assert target.read_text() == PROGRAM.replace(
        "    x = 1\n    long_name = 22\n", "    x         = 1\n    long_name = 22\n"
    )


def test_entry_function_aligns_stdin_in_process(tmp_path, monkeypatch, capsysbinary):
    import io
    import sys

    class FakeStdin:
        buffer = io.BytesIO(SOURCE.encode())

    monkeypatch.setattr(sys, "stdin", FakeStdin)
    assert cli.main(["--style", "sections", "-"]) == 0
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
    assert cli.main(["--style", "sections", "mod.py"]) == 123
    assert target.read_text() == PROGRAM
    assert sorted(p.name for p in target.parent.iterdir()) == ["mod.py"]
    assert "error: cannot format mod.py: cannot write: No space left on device" in (
        capsys.readouterr().err
    )


@pytest.mark.parametrize("verify", ["tokens", "tree"])
def test_the_tree_decides_when_the_tokens_cannot(target, monkeypatch, capsys, verify):
    monkeypatch.setattr(safety, "check_tokens", lambda *args: "a construct it does not know")
    assert cli.main(["--style", "sections", "-v", "--no-cache", "--verify", verify, "mod.py"]) == 0
    err = capsys.readouterr().err
    assert ("mod.py: the token check could not decide (a construct it does not know); "
            "checked by syntax tree") in err
    assert "1 file checked by syntax tree: the token check could not decide" in err
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert cli.main(["--style", "sections", "--no-cache", "--verify", verify, "mod.py"]) == 123
    assert "the aligned code is a different program" in capsys.readouterr().err


def test_the_large_file_path_checks_tokens_first(target, monkeypatch, capsys):
    monkeypatch.setenv("ZORBEL_TREE_CHECK_LIMIT", "10")
    monkeypatch.setattr(aligning, "align_source", drops_a_comment)
    target.write_text(PROGRAM.replace("x = 1\n", "x = 1  # the answer\n"))
    # Python's token streams skip comments; the core's check does not.
    assert cli.main(["--style", "sections", "--no-cache", "mod.py"]) == 123
    assert "changes comments" in capsys.readouterr().err


# --- the target version ---------------------------------------------------------


@pytest.fixture
def targets(monkeypatch):
    """The target versions the token check is asked for."""
    seen = []

    def recording(source, result, target):
        seen.append(target)
        return None

    monkeypatch.setattr(safety, "check_tokens", recording)
    return seen


RUNNING_TARGET = f"py3{min(max(sys.version_info[1], 8), 14)}"


@pytest.mark.parametrize(
    "pyproject, flags, expected",
    [
        ("", [], RUNNING_TARGET),
        ("[tool.zorbel]\ntarget-version = 'py311'\n", [], "py311"),
        ("[project]\nrequires-python = '>=3.9'\n[tool.zorbel]\n", [], "py39"),
        ("[project]\nrequires-python = '~=3.12.1'\n[tool.zorbel]\n", [], "py312"),
        ("[project]\nrequires-python = '>3.8, <4'\n[tool.zorbel]\n", [], "py38"),
        ("[project]\nrequires-python = '>=3.14'\n[tool.zorbel]\n", [], "py314"),
        ("[project]\nrequires-python = '>=3.15'\n[tool.zorbel]\n", [], RUNNING_TARGET),
        ("[project]\nrequires-python = '>=3.9'\n[tool.zorbel]\ntarget-version = 'py313'\n",
         [], "py313"),
        ("[project]\nrequires-python = '>=3.9'\n[tool.zorbel]\n", ["--target-version", "py38"],
         "py38"),
    ],
)
def test_the_target_version_comes_from_options_settings_requires_python_or_the_interpreter(
    target, targets, pyproject, flags, expected
):
    if pyproject:
        (target.parent / "pyproject.toml").write_text(pyproject)
    assert cli.main(["--style", "sections", "--no-cache", *flags, "mod.py"]) == 0
    assert targets == [expected]


@pytest.mark.parametrize(
    "table, message",
    [
        ("[tool.zorbel]\ntarget-version = 'py37'\n", "target-version must be one of py38"),
        ("[tool.zorbel]\nverify = 'ast'\n", "verify must be one of tokens, tree"),
        ("[project]\nrequires-python = 'three'\n[tool.zorbel]\n", "requires-python"),
    ],
)
def test_bad_verify_settings_are_usage_errors(target, capsys, table, message):
    (target.parent / "pyproject.toml").write_text(table)
    assert cli.main(["--style", "sections", "mod.py"]) == 2
    assert message in capsys.readouterr().err


NEWER_CODE = "type Pair = tuple[int, int]\nx = 1\nlong_name = 22\n"


@pytest.mark.skipif(sys.version_info >= (3, 12), reason="this interpreter reads type aliases")
def test_code_newer_than_the_interpreter_is_checked_by_its_tokens_alone(target, capsys):
    target.write_text(NEWER_CODE)
    assert cli.main(["--style", "sections", "-v", "--no-cache", "--verify", "tree", "--target-version", "py312",
                     "mod.py"]) == 0
    assert "mod.py: this interpreter cannot parse code for py312: checked by its tokens alone" \
        in capsys.readouterr().err
    assert target.read_text() == NEWER_CODE.replace("x = 1", "x         = 1")
    # For a target this interpreter should read, the parser's verdict stands.
    target.write_text(NEWER_CODE)
    running = f"py3{sys.version_info[1]}"
    assert cli.main(["--style", "sections", "--no-cache", "--verify", "tree", "--target-version", running,
                     "mod.py"]) == 123
    assert "cannot parse mod.py:1" in capsys.readouterr().err
