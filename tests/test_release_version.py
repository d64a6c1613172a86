"""The version is set in one place, pyproject.toml, and everything that shows
it reads it back from the installed package's metadata."""
from __future__ import annotations

import sys
from pathlib import Path

import zorbel

from cli_helpers import run_zorbel

if sys.version_info >= (3, 11):
    import tomllib
else:
    import tomli as tomllib

ROOT = Path(__file__).resolve().parent.parent


def project_version() -> str:
    with open(ROOT / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]["version"]


def test_package_and_command_show_the_project_version(tmp_path):
    version = project_version()
    assert zorbel.__version__ == version
    done = run_zorbel("--version", cwd=tmp_path)
    assert done.returncode == 0
    assert done.stdout.decode().strip() == f"zorbel {version}"


def test_version_is_written_nowhere_else():
    version = project_version()
    sources = [*ROOT.glob("python/**/*.py"), *ROOT.glob("binding/*"), ROOT / "CMakeLists.txt"]
    assert sources
    for path in sources:
        assert version not in path.read_text(encoding="utf-8"), path
