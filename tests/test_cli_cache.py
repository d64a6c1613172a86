"""What the command skips: the syntax-tree check of results equal to their
input, and the aligning of files the cache knows to be aligned.

The command's entry function runs in this process (one worker), with the
alignment step or the parser wrapped to count calls.
"""
from __future__ import annotations

import os

import pytest

from zorbel import aligning, cli, safety
from zorbel.mode import Mode

from cli_helpers import ALIGNED, SOURCE, run_zorbel

PROGRAM = "def f():\n    x = 1\n    long_name = 22\n    return x\n"
PROGRAM_ALIGNED = "def f():\n    x         = 1\n    long_name = 22\n    return x\n"


@pytest.fixture
def calls(monkeypatch, tmp_path):
    """Counts of aligner and parser calls; the cache in a fresh folder."""
    counts = {"align": 0, "parse": 0}
    real_align, real_parse = aligning.align_source, safety.parse

    def counting_align(text, *args, **kwargs):
        counts["align"] += 1
        return real_align(text, *args, **kwargs)

    def counting_parse(text, filename="<unknown>"):
        counts["parse"] += 1
        return real_parse(text, filename)

    monkeypatch.setattr(aligning, "align_source", counting_align)
    monkeypatch.setattr(safety, "parse", counting_parse)
    monkeypatch.setenv("ZORBEL_CACHE_DIR", str(tmp_path / "cache"))
    monkeypatch.chdir(tmp_path)
    return counts


def zorbel(*args):
    return cli.main(["--style", "sections", "--workers", "1", *args])


# --- the tree check runs only on results that differ ------------------------------


def test_a_file_that_does_not_change_is_not_parsed(tmp_path, calls):
    (tmp_path / "same.py").write_text(PROGRAM_ALIGNED)
    assert zorbel("--no-cache", "--check", "same.py") == 0
    assert calls == {"align": 1, "parse": 0}


@pytest.mark.parametrize("verify, parses", [("tokens", 0), ("tree", 2)])
def test_a_file_that_changes_is_parsed_before_and_after_only_for_the_tree(
    tmp_path, calls, verify, parses
):
    (tmp_path / "m.py").write_text(PROGRAM)
    assert zorbel("--no-cache", "--verify", verify, "m.py") == 0
    assert (tmp_path / "m.py").read_text() == PROGRAM_ALIGNED
    assert calls == {"align": 1, "parse": parses}


def test_an_unparsable_file_that_aligning_leaves_alone_fails_and_is_parsed_only_to_place_it(
    tmp_path, calls, capsys
):
    # The core's tokenizer finds it; the interpreter parses only this file,
    # for the place and words of its message.
    (tmp_path / "broken.py").write_text("x = (\n")
    assert zorbel("--check", "broken.py") == 123
    assert calls == {"align": 1, "parse": 1}
    err = capsys.readouterr().err
    assert err.startswith("error: cannot parse broken.py:1:")
    assert "1 file would fail to reformat." in err
    # nothing was remembered as aligned
    assert zorbel("--check", "broken.py") == 123
    assert calls == {"align": 2, "parse": 2}


# --- the cache --------------------------------------------------------------------


def test_aligned_files_are_not_aligned_again(tmp_path, calls, capsys):
    (tmp_path / "a.py").write_text(ALIGNED)
    (tmp_path / "b.py").write_text(SOURCE)
    assert zorbel("--check", "a.py", "b.py") == 1
    assert calls["align"] == 2
    # a.py is now known aligned; b.py, which would change, is not
    assert zorbel("--check", "a.py", "b.py") == 1
    assert calls["align"] == 3
    # writing b.py makes its new content known too, once a second run
    # has been seen to leave it as it is
    assert zorbel("b.py") == 0
    assert calls["align"] == 5
    assert zorbel("--check", "a.py", "b.py") == 0
    assert calls["align"] == 5
    assert "2 files would be left unchanged." in capsys.readouterr().err.splitlines()[-1]


def adds_a_blank_line(text, *args, **kwargs):
    """An aligner whose every run changes its own result."""
    return text + "\n"


def test_a_result_that_a_second_run_changes_is_not_remembered(tmp_path, calls, monkeypatch):
    (tmp_path / "a.py").write_text(SOURCE)
    monkeypatch.setattr(aligning, "align_source", adds_a_blank_line)
    assert zorbel("a.py") == 0
    assert zorbel("--check", "a.py") == 1  # as with --no-cache
    assert zorbel("--check", "--no-cache", "a.py") == 1


def test_a_file_without_a_final_line_break_is_stable_with_fences(tmp_path, calls):
    (tmp_path / "f.py").write_text("a = 1\nbbb = 2")
    pairs = ("--fences", "--fence-style", "module", "--fence-min-lines", "1")
    assert zorbel(*pairs, "f.py") == 0
    assert (tmp_path / "f.py").read_text() == (
        "#             fmt: off\na   = 1\nbbb = 2\n#             fmt: on\n")
    assert zorbel(*pairs, "--check", "--no-cache", "f.py") == 0
    assert zorbel(*pairs, "--check", "f.py") == 0


def test_an_aligned_notebook_is_not_aligned_again(tmp_path, calls):
    import json

    cell = {"cell_type": "code", "execution_count": None, "metadata": {}, "outputs": [],
            "source": SOURCE}
    book = {"cells": [cell, cell], "metadata": {}, "nbformat": 4, "nbformat_minor": 5}
    (tmp_path / "n.ipynb").write_text(json.dumps(book, indent=1) + "\n")
    assert zorbel("n.ipynb") == 0
    # a cell at a time, and again to see that a second run changes nothing
    assert calls["align"] == 4
    assert zorbel("--check", "n.ipynb") == 0
    assert calls["align"] == 4


def test_the_cache_is_keyed_by_content_not_by_name(tmp_path, calls):
    (tmp_path / "a.py").write_text(ALIGNED)
    assert zorbel("--check", "a.py") == 0
    (tmp_path / "copy.py").write_text(ALIGNED)
    assert zorbel("--check", "copy.py") == 0
    assert calls["align"] == 1
    (tmp_path / "a.py").write_text(SOURCE)  # same name, new content
    assert zorbel("--check", "a.py") == 1
    assert calls["align"] == 2


def test_other_settings_use_another_cache(tmp_path, calls):
    (tmp_path / "a.py").write_text(ALIGNED)
    assert zorbel("--check", "a.py") == 0
    assert zorbel("--check", "--fences", "--fence-min-lines", "1", "a.py") == 1  # would add marks
    assert calls["align"] == 2


def test_no_cache_neither_reads_nor_writes_it(tmp_path, calls):
    (tmp_path / "a.py").write_text(ALIGNED)
    assert zorbel("--no-cache", "--check", "a.py") == 0
    assert not (tmp_path / "cache").exists()
    assert zorbel("--check", "a.py") == 0
    assert zorbel("--no-cache", "--check", "a.py") == 0
    assert calls["align"] == 3


@pytest.mark.parametrize("damage", [b"x" * 7, b"\0" * 16 * 3 + b"\1"])
def test_a_damaged_cache_is_ignored(tmp_path, calls, damage):
    (tmp_path / "a.py").write_text(SOURCE)
    assert zorbel("--check", "a.py") == 1
    assert zorbel("a.py") == 0
    for path in (tmp_path / "cache").iterdir():
        path.write_bytes(damage)
    (tmp_path / "a.py").write_text(SOURCE)
    assert zorbel("--check", "a.py") == 1


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="no named pipes here")
@pytest.mark.parametrize("kind", ["pipe", "folder", "device"])
def test_a_cache_that_is_not_a_regular_file_is_ignored_with_a_note(tmp_path, kind):
    (tmp_path / "a.py").write_text(SOURCE)
    env = {"ZORBEL_CACHE_DIR": str(tmp_path / "cache")}
    assert run_zorbel("--check", "a.py", cwd=tmp_path, env=env).returncode == 1
    assert run_zorbel("a.py", cwd=tmp_path, env=env).returncode == 0
    (cache_file,) = (tmp_path / "cache").iterdir()
    cache_file.unlink()
    if kind == "pipe":
        os.mkfifo(cache_file)  # nobody ever writes to it
    elif kind == "folder":
        cache_file.mkdir()
    else:
        cache_file.symlink_to(os.devnull)
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_zorbel("--check", "a.py", cwd=tmp_path, env=env)
    assert result.returncode == 1  # aligned again: nothing known
    assert f"the cache {cache_file} cannot be read" in result.stderr.decode()


def test_an_unwritable_cache_folder_does_not_fail_the_run(tmp_path, calls, monkeypatch):
    (tmp_path / "blocker").write_text("")  # a file where the folder should be
    monkeypatch.setenv("ZORBEL_CACHE_DIR", str(tmp_path / "blocker" / "cache"))
    (tmp_path / "a.py").write_text(ALIGNED)
    assert zorbel("--check", "a.py") == 0
    assert zorbel("--check", "a.py") == 0


def test_a_stop_while_the_cache_is_saved_leaves_no_temporary_file(tmp_path, monkeypatch):
    from zorbel import cache

    def stopped(*args):
        raise KeyboardInterrupt

    monkeypatch.setattr(cache.os, "replace", stopped)
    with pytest.raises(KeyboardInterrupt):
        cache.save(str(tmp_path / "aligned.bin"), frozenset(), [cache.digest(b"x")])
    assert list(tmp_path.iterdir()) == []


# --- large files: checked token by token ----------------------------------------


def changes_a_value(text, *args, **kwargs):
    return text.replace("long_name = 22", "long_name = 23")


def test_large_files_are_checked_by_tokens(tmp_path, calls, monkeypatch, capsys):
    monkeypatch.setenv("ZORBEL_TREE_CHECK_LIMIT", "10")
    (tmp_path / "m.py").write_text(PROGRAM)
    assert zorbel("--no-cache", "m.py") == 0
    assert (tmp_path / "m.py").read_text() == PROGRAM_ALIGNED
    assert calls["parse"] == 0

    (tmp_path / "m.py").write_text(PROGRAM)
    monkeypatch.setattr(aligning, "align_source", changes_a_value)
    assert zorbel("--no-cache", "m.py") == 123
    assert (tmp_path / "m.py").read_text() == PROGRAM
    assert ("cannot format m.py: the aligned code is a different program; "
            "first difference at line 3") in capsys.readouterr().err


@pytest.mark.parametrize("source, result, same", [
    (PROGRAM, PROGRAM_ALIGNED, True),
    # comments, blank lines and fences are not program text
    (PROGRAM, "#  fmt: off\n" + PROGRAM_ALIGNED + "\n# fmt: on\n", True),
    # a space inside a string is
    ("s = 'a b'\n", "s = 'a  b'\n", False),
    # so is indentation that changes the block structure
    ("if x:\n    a = 1\nb = 2\n", "if x:\n    a = 1\n    b = 2\n", False),
    # and an operator split in two
    ("a = b ** c\n", "a = b * * c\n", False),
])
def test_token_check(source, result, same):
    if same:
        safety.check_same_tokens(source, result)
    else:
        with pytest.raises(safety.EquivalenceError):
            safety.check_same_tokens(source, result)


def test_token_check_agrees_with_the_tree_check_on_the_standard_library(stdlib_sources):
    """On real code, aligned by the real aligner: both checks accept every result."""
    for path, text in stdlib_sources[::25]:
        text = text.replace("\r\n", "\n")
        try:
            tree = safety.parse(text)
        except safety.ParseError:
            continue
        result = aligning.align_source(text, Mode(fences=True))
        safety.check_equivalent(tree, result, path)
        safety.check_same_tokens(text, result)
