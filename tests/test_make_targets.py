"""What the Makefile's set-up targets install, read from `make -n` (nothing
is run): the demo takes the package alone, the tests take the test tools."""
from __future__ import annotations

import os
import shlex
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent

pytestmark = pytest.mark.skipif(shutil.which("make") is None, reason="make is not installed")
# make itself runs without the sanitizer runtime that a sanitized test run
# preloads into every process.
MAKE_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def planned_installs(target: str, tmp_path: Path) -> list:
    """The argument lists of the `pip install` commands `make TARGET` would
    run, with a virtual environment that already exists."""
    venv = tmp_path / "venv"
    (venv / "bin").mkdir(parents=True)
    (venv / "bin" / "python").touch()
    plan = subprocess.run(["make", "--no-print-directory", "-n", target, f"VENV={venv}"],
                          cwd=ROOT, env=MAKE_ENV,
                          capture_output=True, text=True, check=True).stdout
    installs = []
    for line in plan.splitlines():
        words = shlex.split(line)
        for k in range(1, len(words)):
            # `python -m pip install ...`, or `$pip install ...` (the demo's
            # pip, chosen in the same line).
            if words[k] == "install" and words[k - 1] in ("pip", "$pip"):
                args = []
                for word in words[k + 1:]:
                    if word in ("&&", ";", "||"):
                        break
                    args.append(word)
                if args != ["--quiet", "--upgrade", "pip"]:  # a current pip first
                    installs.append(args)
    return installs


def test_the_demo_installs_the_package_without_any_extra(tmp_path):
    installs = planned_installs("demo", tmp_path)
    assert len(installs) == 1
    packages = [word for word in installs[0] if not word.startswith("-")]
    assert packages == ["."]


@pytest.mark.parametrize("target", ["install", "test"])
def test_the_test_targets_install_the_test_extra_and_the_release_build(tmp_path, target):
    installs = planned_installs(target, tmp_path)
    assert [word for words in installs for word in words if not word.startswith("-")] \
        == [".[test]"]
    assert not any(word.startswith("--config-settings") for words in installs for word in words)


def test_the_demo_still_runs_the_sample(tmp_path):
    # (Under another make, as in `make test`, make names the folders it enters.)
    plan = subprocess.run(["make", "--no-print-directory", "-n", "demo", f"VENV={tmp_path}"],
                          cwd=ROOT, env=MAKE_ENV,
                          capture_output=True, text=True, check=True).stdout
    assert plan.splitlines()[-1] == f"{tmp_path}/bin/zorbel --diff examples/sample.py"
