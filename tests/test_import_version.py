"""The module built for Python 3.10 refuses to initialise under another version."""

import json
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import _zorbel

LOADER = textwrap.dedent(
    """
    import importlib.util, json, sys
    spec = importlib.util.spec_from_file_location("_zorbel", sys.argv[1])
    try:
        importlib.util.module_from_spec(spec)
    except ImportError as exc:
        print(json.dumps({"error": str(exc), "version": sys.version}))
    else:
        print(json.dumps({"error": None, "version": sys.version}))
    """
)

pytestmark = pytest.mark.skipif(
    sys.implementation.name != "cpython" or sys.version_info[:2] != (3, 10),
    reason="needs the CPython 3.10 build, which other CPython versions can load",
)


def other_interpreter(version):
    pyenv = shutil.which("pyenv")
    if pyenv is None:
        pytest.skip("pyenv is not installed")
    found = subprocess.run([pyenv, "prefix", version], capture_output=True, text=True)
    python = Path(found.stdout.strip()) / "bin" / f"python{version}"
    if found.returncode != 0 or not python.exists():
        pytest.skip(f"no Python {version} under pyenv")
    return python


@pytest.mark.parametrize("version", ["3.11", "3.12", "3.13"])
def test_other_version_gets_mismatch_import_error(version):
    python = other_interpreter(version)
    run = subprocess.run(
        [str(python), "-I", "-c", LOADER, _zorbel.__file__],
        capture_output=True,
        text=True,
        timeout=60,
    )
    assert run.returncode == 0, run.stderr
    outcome = json.loads(run.stdout)
    if outcome["error"] and "undefined symbol" in outcome["error"]:
        # The dynamic linker refused the object before its initialisation ran.
        pytest.skip(f"Python {version} cannot link the 3.10 build: {outcome['error']}")
    assert outcome["version"].startswith(f"{version}.")
    assert outcome["error"] == (
        "Python version mismatch: module was compiled for Python 3.10, but the "
        f"interpreter version is incompatible: {outcome['version']}."
    )
