"""A build is made for one interpreter version and refuses to initialise under
any other. The suite runs under each interpreter of the matrix
(scripts/test-matrix.sh), so the build under test is the one for the running
interpreter: it must name that interpreter's version when another one loads it."""

import glob
import json
import os
import platform
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import _zorbel

ROOT = Path(__file__).resolve().parent.parent
OWN = "%d.%d" % sys.version_info[:2]
CPYTHONS = ("3.10", "3.11", "3.12", "3.13")

# Lazy binding: 3.13 dropped a function that 3.10 to 3.12 builds link against
# and added its replacement, so under the default RTLD_NOW a build for one side
# fails in dlopen under the other before its initialisation could run. Lazily,
# only data symbols bind at load, and those exist in every version.
LOADER = textwrap.dedent(
    """
    import importlib.util, json, os, sys
    sys.setdlopenflags(os.RTLD_LAZY)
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
    platform.python_implementation() != "CPython",
    reason="CPython cannot load a PyPy build, nor PyPy a CPython one, and one PyPy is installed",
)


def mismatch(compiled_for, version):
    return (
        f"Python version mismatch: module was compiled for Python {compiled_for}, but the "
        f"interpreter version is incompatible: {version}."
    )


def find_python(version):
    found = subprocess.run(
        [str(ROOT / "scripts" / "find-python.sh"), version], capture_output=True, text=True
    )
    if found.returncode != 0:
        pytest.skip(f"no Python {version} found")
    return found.stdout.strip()


def load(python, path):
    run = subprocess.run(
        [python, "-I", "-c", LOADER, str(path)], capture_output=True, text=True, timeout=60
    )
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


@pytest.mark.parametrize("version", [v for v in CPYTHONS if v != OWN])
def test_other_version_gets_mismatch_import_error(version):
    outcome = load(find_python(version), _zorbel.__file__)
    assert outcome["version"].startswith(f"{version}.")
    assert outcome["error"] == mismatch(OWN, outcome["version"])


def build_for_310():
    candidates = glob.glob(str(ROOT / ".venv/lib/python3.10/site-packages/_zorbel.cpython-310-*.so"))
    candidates += glob.glob(str(ROOT / "build/cp310-*/_zorbel.cpython-310-*.so"))
    if not candidates:
        pytest.skip("no build for 3.10 (make test makes one)")
    return candidates[0]


@pytest.mark.skipif(OWN == "3.10", reason="the running interpreter is 3.10")
def test_running_interpreter_refuses_the_310_build():
    outcome = load(sys.executable, build_for_310())
    assert outcome["version"] == sys.version
    assert outcome["error"] == mismatch("3.10", sys.version)
