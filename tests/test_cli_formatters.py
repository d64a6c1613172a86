"""Aligned blocks against the real code formatters, ruff and Black.

Each fence style must keep every aligned block through the formatter it is
meant for, byte for byte; without fences the formatters undo the alignment,
which shows that the fences are what protects it.
"""
from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

import zorbel

from cli_helpers import BIN, SOURCE, run_sections, run_zorbel

# Formatter-clean everywhere, so any change a formatter makes is to a block.
MODULE = '''\
"""Settings for a small service."""

import os

host = "localhost"
port_name = "http"
user = "admin"


class Limits:
    width = 640
    height = 480
    max_depth = 16

    def scaled(self, factor):
        width = self.width * factor
        max_depth = self.max_depth * factor
        return width, max_depth


def paths(root):
    config_path = join(root, "config")
    data = join(root, "data")
    return config_path, data


def join(*parts):
    return os.sep.join(parts)
'''


def _tool(name: str) -> str:
    path = BIN / name
    if path.exists():
        return str(path)
    found = shutil.which(name)
    if found is None:
        pytest.skip(f"{name} is not installed")
    return found


def run_formatter(name: str, path: Path) -> None:
    if name == "ruff":
        command = [_tool("ruff"), "format", "--isolated", "--quiet", str(path)]
    else:
        command = [_tool("black"), "--quiet", str(path)]
    env = dict(os.environ, BLACK_CACHE_DIR=str(path.parent / ".black-cache"))
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)
    assert result.returncode == 0, result.stderr


def fenced_blocks(text: str):
    """The aligned blocks of `text`, each with its fence lines."""
    blocks, current = [], None
    for line in text.splitlines():
        body = line.strip()
        if body.startswith("#") and body.endswith("fmt: off"):
            current = [line]
        elif current is not None:
            current.append(line)
            if body.startswith("#") and body.endswith("fmt: on"):
                blocks.append("\n".join(current))
                current = None
    return blocks


STYLES = [
    pytest.param("ruff", ["--fences", "--fence-style", "module", "--fence-min-lines", "1"],
                 "#             fmt: off", id="module-fences+ruff"),
    pytest.param("black", ["--fences", "--fence-style", "black", "--fence-min-lines", "1"], "# fmt: off",
                 id="black-fences+black"),
]


@pytest.fixture
def module_file(tmp_path):
    path = tmp_path / "settings.py"
    path.write_text(MODULE)
    return path


@pytest.mark.parametrize("formatter, flags, opening", STYLES)
def test_fenced_blocks_survive_their_formatter(module_file, formatter, flags, opening):
    result = run_sections(*flags, module_file.name, cwd=module_file.parent)
    assert result.returncode == 0, result.stderr
    aligned = module_file.read_text()
    blocks = fenced_blocks(aligned)
    assert len(blocks) == 4
    assert all(block.lstrip().startswith(opening) for block in blocks)
    assert 'host      = "localhost"' in aligned

    run_formatter(formatter, module_file)

    formatted = module_file.read_text()
    assert fenced_blocks(formatted) == blocks
    assert formatted == aligned


@pytest.mark.parametrize("formatter", ["ruff", "black"])
def test_without_fences_the_formatter_undoes_the_alignment(module_file, formatter):
    result = run_sections(module_file.name, cwd=module_file.parent)
    assert result.returncode == 0, result.stderr
    assert module_file.read_text() != MODULE
    assert fenced_blocks(module_file.read_text()) == []

    run_formatter(formatter, module_file)

    assert module_file.read_text() == MODULE


@pytest.mark.parametrize("formatter, flags, opening", STYLES)
def test_second_run_over_the_formatted_result_changes_nothing(
    module_file, formatter, flags, opening
):
    assert run_sections(*flags, module_file.name, cwd=module_file.parent).returncode == 0
    run_formatter(formatter, module_file)
    settled = module_file.read_bytes()

    check = run_sections("--check", *flags, module_file.name, cwd=module_file.parent)
    assert check.returncode == 0, check.stderr
    again = run_sections(*flags, module_file.name, cwd=module_file.parent)
    assert again.returncode == 0
    assert module_file.read_bytes() == settled
