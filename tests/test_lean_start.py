"""What a run of the command loads and starts: only what it uses.

Each run is a fresh interpreter that runs the command's entry function and
then names the modules it had loaded, so that a module pulled in for
nothing (the dataclasses machinery and its inspect and ast, the typing
module, hashlib's OpenSSL binding, a TOML reader without a pyproject.toml,
json without a notebook, the pool's modules for a few files) shows up here
rather than as a slower start.
"""
from __future__ import annotations

import os
import subprocess
import sys

import pytest

from cli_helpers import ALIGNED, SOURCE

RUN = """
import sys
from zorbel import cli
code = cli.main(sys.argv[1:])
sys.stderr.write("\\nMODULES " + " ".join(sorted(sys.modules)) + "\\n")
sys.exit(code)
"""

# Loaded by none of the runs below unless the case says so.
HEAVY = {
    "dataclasses", "inspect", "ast", "dis", "tokenize", "typing", "hashlib", "_hashlib",
    "tomli", "tomllib", "json", "ctypes", "tempfile", "random", "shutil", "difflib",
    "concurrent.futures", "multiprocessing", "threading", "zorbel.notebook",
    "zorbel.diffing", "zorbel.cache",
}


def loaded(tmp_path, *args, cache=False):
    # A sanitized build's runtime and options go along; nothing else does.
    env = {name: value for name, value in os.environ.items()
           if name == "LD_PRELOAD" or name.endswith("SAN_OPTIONS") or name == "PYTHONMALLOC"}
    env.update({"PATH": "/usr/bin:/bin", "ZORBEL_CACHE_DIR": str(tmp_path / "cache")})
    if not cache:
        args = ("--no-cache", *args)
    result = subprocess.run([sys.executable, "-c", RUN, *args], cwd=tmp_path, env=env,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode in (0, 1), result.stderr
    lines = [line for line in result.stderr.splitlines() if line.startswith("MODULES ")]
    assert lines, result.stderr
    return set(lines[-1].split()[1:])


@pytest.fixture
def project(tmp_path):
    (tmp_path / "changes.py").write_text(SOURCE)
    (tmp_path / "aligned.py").write_text(ALIGNED)
    return tmp_path


@pytest.mark.parametrize("args, cache, expected", [
    (["--check", "changes.py", "aligned.py"], False, set()),
    # One write: flushed without threads; ctypes finds the atomic swap of names.
    (["changes.py", "aligned.py"], False, {"ctypes"} if sys.platform == "linux" else set()),
    (["--check", "changes.py", "aligned.py"], True, {"zorbel.cache"}),
    (["--diff", "changes.py"], False, {"difflib", "typing", "zorbel.diffing"}),
    (["--check", "--output-format", "json", "changes.py"], False,
     {"json", "typing", "zorbel.diffing"}),
], ids=["check", "write", "check with the cache", "diff", "json output"])
def test_a_run_loads_only_what_it_uses(project, args, cache, expected):
    found = loaded(project, *args, cache=cache)
    assert "zorbel.processing" in found and "_zorbel" in found
    assert found & HEAVY == expected | pulled_in(expected)


def pulled_in(modules):
    """What importing the standard modules among `modules` loads of HEAVY in
    this interpreter (PyPy's ctypes, written in Python, loads tokenize)."""
    names = sorted(m for m in modules if not m.startswith("zorbel."))
    if not names:
        return set()
    code = f"import sys\nfor name in {names!r}:\n    __import__(name)\nprint(' '.join(sys.modules))"
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            timeout=120, check=True)
    return set(result.stdout.split()) & HEAVY


def test_workers_asked_for_start_a_pool(project):
    found = loaded(project, "--check", "-W", "2", "changes.py", "aligned.py")
    assert {"concurrent.futures", "multiprocessing"} <= found


def test_the_cache_hashes_without_openssl(project):
    found = loaded(project, "--check", "changes.py", cache=True)
    assert "_blake2" in found and "hashlib" not in found


def test_a_pyproject_toml_loads_the_toml_reader(project):
    (project / "pyproject.toml").write_text('[tool.zorbel]\nstyle = "sections"\n')
    found = loaded(project, "--check", "changes.py")
    assert {"tomllib", "tomli"} & found


def test_a_file_with_a_coding_cookie_is_read_by_tokenize(project):
    (project / "latin.py").write_bytes(b"# -*- coding: latin-1 -*-\nx = '\xe9'\n")
    assert "tokenize" in loaded(project, "--check", "latin.py")


def test_a_small_run_starts_no_pool_and_a_large_one_does(tmp_path):
    for i in range(12):
        (tmp_path / f"m{i:02d}.py").write_text(SOURCE)
    assert "concurrent.futures" not in loaded(tmp_path, "--check", ".")
    (tmp_path / "big.py").write_text(SOURCE * 150_000)  # 7 MB
    assert "concurrent.futures" in loaded(tmp_path, "--check", ".")
