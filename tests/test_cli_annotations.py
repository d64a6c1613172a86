"""--output-format github and json: the blocks of lines that --check would
change, for CI; the default output stays as it was."""
from __future__ import annotations

import json
import shutil
import sysconfig
from pathlib import Path

import pytest

from cli_helpers import SOURCE, run_zorbel

# Two sections that change (the second in a function, whose widest line
# stays as it is between two that change), a blank line between them.
TWO_SECTIONS = (
    "x = 1\n"
    "long_name = 22\n"
    "yy = 3\n"
    "\n"
    "def f():\n"
    "    a = 1\n"
    "    long_b = 2\n"
    "    cc = 3\n"
    "    return a\n"
)
GITHUB = [
    "::warning file=m.py,line=1,endLine=3,title=zorbel::Lines 1-3 would be aligned by zorbel",
    "::warning file=m.py,line=6,endLine=8,title=zorbel::Lines 6-8 would be aligned by zorbel",
    "::error file=pkg/broken.py,line=2,endLine=2,title=zorbel::cannot parse ./pkg/broken.py:2",
]


@pytest.fixture(autouse=True)
def every_section(tmp_path):
    """The blocks of these files are the sections style's (assignments and
    sections of two lines align there)."""
    (tmp_path / "pyproject.toml").write_text('[tool.zorbel]\nstyle = "sections"\n')


@pytest.fixture
def project(tmp_path):
    (tmp_path / "m.py").write_text(TWO_SECTIONS)
    (tmp_path / "pkg").mkdir()
    (tmp_path / "pkg" / "broken.py").write_text("a = 1\nb = 'abc\n")
    (tmp_path / "pkg" / "aligned.py").write_text("a  = 1\nbb = 2\n")
    return tmp_path


def test_github_prints_one_workflow_command_per_changing_block_and_failure(project):
    result = run_zorbel("--check", "--output-format", "github", ".", cwd=project)
    assert result.returncode == 123
    lines = result.stdout.decode().splitlines()
    assert lines[:2] == GITHUB[:2]
    assert len(lines) == 3 and lines[2].startswith(GITHUB[2])


def test_json_lists_the_same_blocks(project):
    result = run_zorbel("--check", "--output-format", "json", ".", cwd=project)
    assert result.returncode == 123
    found = json.loads(result.stdout)
    assert [(e["file"], e["cell"], e["line"], e["end_line"], e["level"]) for e in found] == [
        ("m.py", None, 1, 3, "warning"),
        ("m.py", None, 6, 8, "warning"),
        ("pkg/broken.py", None, 2, 2, "error"),
    ]
    assert found[0]["message"] == "Lines 1-3 would be aligned by zorbel"


@pytest.mark.parametrize("form", ["github", "json"])
def test_the_default_output_is_the_same_with_or_without_annotations(project, form):
    plain = run_zorbel("--check", ".", cwd=project)
    explicit = run_zorbel("--check", "--output-format", "text", ".", cwd=project)
    annotated = run_zorbel("--check", "--output-format", form, ".", cwd=project)
    assert plain.stdout == explicit.stdout == b""
    assert plain.stderr == explicit.stderr == annotated.stderr
    assert plain.returncode == explicit.returncode == annotated.returncode


def test_nothing_to_change_gives_no_annotation_and_an_empty_list(tmp_path):
    (tmp_path / "a.py").write_text("a  = 1\nbb = 2\n")
    github = run_zorbel("--check", "--output-format", "github", "a.py", cwd=tmp_path)
    assert github.returncode == 0 and github.stdout == b""
    listed = run_zorbel("--check", "--output-format", "json", "a.py", cwd=tmp_path)
    assert listed.returncode == 0 and json.loads(listed.stdout) == []


def test_a_notebook_is_annotated_by_cell_without_file_lines(tmp_path):
    book = {"cells": [{"cell_type": "markdown", "metadata": {}, "source": ["# title"]},
                      {"cell_type": "code", "metadata": {}, "execution_count": None,
                       "outputs": [], "source": ["print(1)\n", *SOURCE.splitlines(True)]}],
            "metadata": {"language_info": {"name": "python"}},
            "nbformat": 4, "nbformat_minor": 5}
    (tmp_path / "n.ipynb").write_text(json.dumps(book, indent=1) + "\n")
    result = run_zorbel("--check", "--output-format", "github", "n.ipynb", cwd=tmp_path)
    assert result.returncode == 1, result.stderr
    assert result.stdout.decode().splitlines() == [
        "::warning file=n.ipynb,title=zorbel::cell 2, lines 3-5 would be aligned by zorbel"]


def test_names_and_messages_are_escaped_for_workflow_commands(tmp_path):
    (tmp_path / "a,b:100%.py").write_text(SOURCE)
    result = run_zorbel("--check", "--output-format", "github", ".", cwd=tmp_path)
    assert result.stdout.decode().splitlines() == [
        "::warning file=a%2Cb%3A100%25.py,line=2,endLine=4,title=zorbel::"
        "Lines 2-4 would be aligned by zorbel"]


@pytest.mark.parametrize("flags", [[], ["--diff"], ["--check", "--diff"]])
def test_annotations_need_check_alone(tmp_path, flags):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_zorbel(*flags, "--output-format", "github", "a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert "add --check" in result.stderr.decode()
    assert (tmp_path / "a.py").read_text() == SOURCE


def test_blocks_cover_exactly_the_lines_that_change_in_standard_library_files(tmp_path):
    stdlib = Path(sysconfig.get_paths()["stdlib"])
    names = ["argparse.py", "ftplib.py", "smtplib.py", "tarfile.py", "configparser.py"]
    for name in names:
        shutil.copy(stdlib / name, tmp_path / name)
    result = run_zorbel("--check", "--output-format", "json", ".", cwd=tmp_path)
    assert result.returncode == 1, result.stderr
    blocks = json.loads(result.stdout)
    old = {name: (tmp_path / name).read_text().splitlines() for name in names}
    assert run_zorbel(".", cwd=tmp_path).returncode == 0
    for name in names:
        new = (tmp_path / name).read_text().splitlines()
        assert len(new) == len(old[name])  # no fence lines without fences
        changed = {i + 1 for i, (a, b) in enumerate(zip(old[name], new)) if a != b}
        mine = [(b["line"], b["end_line"]) for b in blocks if b["file"] == name]
        covered = {line for first, last in mine for line in range(first, last + 1)}
        assert changed <= covered, name
        for first, last in mine:
            assert first in changed and last in changed, (name, first, last)
            assert all(old[name][i - 1].strip() for i in range(first, last + 1)), (name, first)
        assert len(mine) >= 3, name
