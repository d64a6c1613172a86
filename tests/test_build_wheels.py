"""How `make wheels` fills dist/, without building anything: scripts/build-wheels.sh
--dry-run puts placeholder files through the steps that place the sdist and
each target's wheel in dist/, and the final check of dist/ against what the run
wrote. The script runs from a copy in a temporary tree, so its build/ and dist/
are the test's own."""
from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
VERSION = "0.1.0"
SDIST = f"zorbel-{VERSION}.tar.gz"

# Target: the interpreter tag its wheel carries and the architecture.
TARGETS = {
    "cp310": ("cp310-cp310", "x86_64"),
    "cp311": ("cp311-cp311", "x86_64"),
    "cp312": ("cp312-cp312", "x86_64"),
    "cp313": ("cp313-cp313", "x86_64"),
    "pypy": ("pp39-pypy39_pp73", "x86_64"),
    "arm64-cp311": ("cp311-cp311", "aarch64"),
    "arm64-pypy": ("pp39-pypy39_pp73", "aarch64"),
}


def wheel(target: str, glibc: str = "2.17", version: str = VERSION) -> str:
    tag, arch = TARGETS[target]
    plat = f"manylinux_{glibc.replace('.', '_')}_{arch}"
    if glibc == "2.17":
        plat = f"manylinux2014_{arch}.{plat}"
    return f"zorbel-{version}-{tag}-{plat}.whl"


EVERY_FILE = {SDIST} | {wheel(t) for t in TARGETS}


@pytest.fixture
def tree(tmp_path):
    (tmp_path / "scripts").mkdir()
    shutil.copy(ROOT / "scripts" / "build-wheels.sh", tmp_path / "scripts")
    (tmp_path / "pyproject.toml").write_text(f'[project]\nname = "zorbel"\nversion = "{VERSION}"\n')
    return tmp_path


def dist(tree: Path) -> Path:
    return tree / "build" / "wheels" / "dry-run" / "dist"


def listing(tree: Path) -> set:
    return {p.name for p in dist(tree).iterdir()}


def run(tree: Path, *targets: str, glibc: str = "2.17") -> subprocess.CompletedProcess:
    env = dict(os.environ, GLIBC=glibc)
    return subprocess.run(
        ["bash", str(tree / "scripts" / "build-wheels.sh"), "--dry-run", *targets],
        capture_output=True, text=True, env=env, timeout=120,
    )


def table(done: subprocess.CompletedProcess) -> dict:
    """The final table: file -> the rest of its row."""
    head = "== release files in dist/\n"
    assert head in done.stdout, done.stdout
    rows = done.stdout.split(head, 1)[1].splitlines()
    return {row.split()[0]: row for row in rows}


def reason(done: subprocess.CompletedProcess) -> str:
    last = done.stderr.rstrip("\n").splitlines()[-1]
    assert last.startswith("build-wheels: "), done.stderr
    return last


@pytest.mark.parametrize(
    "targets",
    [
        pytest.param((), id="every-target"),
        pytest.param(tuple(reversed(TARGETS)), id="aarch64-first"),
        pytest.param(("cp311", "arm64-cp311"), id="cp311-both"),
        pytest.param(("arm64-pypy", "pypy"), id="pypy-both"),
    ],
)
def test_every_wheel_of_the_run_stays_in_dist(tree, targets):
    done = run(tree, *targets)
    assert done.returncode == 0, done.stderr
    expected = {SDIST} | {wheel(t) for t in targets or TARGETS}
    assert listing(tree) == expected
    rows = table(done)
    assert set(rows) == expected and len(rows) == len(expected)
    assert all(row.endswith("placeholder") for row in rows.values())


def test_a_later_run_replaces_the_wheel_of_the_same_interpreter_and_architecture(tree):
    assert run(tree).returncode == 0
    done = run(tree, glibc="2.28")
    assert done.returncode == 0, done.stderr
    expected = {SDIST} | {wheel(t, "2.28") for t in TARGETS}
    assert listing(tree) == expected
    assert set(table(done)) == expected


@pytest.mark.parametrize(
    "earlier, foreign",
    [
        pytest.param(("notes.txt",), ("notes.txt",), id="other-file"),
        pytest.param((".stray",), (".stray",), id="hidden-file"),
        pytest.param((wheel("cp311", version="0.0.9"),), (wheel("cp311", version="0.0.9"),),
                     id="older-version"),
        pytest.param(tuple(EVERY_FILE), tuple(EVERY_FILE - {SDIST, wheel("cp311"), wheel("arm64-cp311")}),
                     id="chosen-set-after-full-run"),
    ],
)
def test_a_file_no_step_wrote_fails_the_run(tree, earlier, foreign):
    dist(tree).mkdir(parents=True)
    for name in earlier:
        (dist(tree) / name).write_bytes(b"")
    done = run(tree, "cp311", "arm64-cp311")
    assert done.returncode == 1
    rows = table(done)
    assert set(rows) == listing(tree)
    for name in foreign:
        assert rows[name].endswith("not written by this run")
        assert name in reason(done)
    for name in (SDIST, wheel("cp311"), wheel("arm64-cp311")):
        assert rows[name].endswith("placeholder")
        assert name not in reason(done)


def test_a_step_that_removes_another_wheel_fails_the_run(tree):
    # A step that, before placing its wheel, removes the wheels of its
    # interpreter for every architecture.
    script = tree / "scripts" / "build-wheels.sh"
    text = script.read_text()
    last = 'main "$@"\n'
    assert text.endswith(last)
    widened = 'drop_previous() { rm -f "$DIST/${1%-linux_*}"-*.whl; }\n'
    script.write_text(text[: -len(last)] + widened + last)
    done = run(tree)
    assert done.returncode == 1
    lost = {wheel("cp311"), wheel("pypy")}
    assert listing(tree) == EVERY_FILE - lost
    assert set(table(done)) == EVERY_FILE - lost
    assert "gone from" in reason(done)
    assert all(name in reason(done) for name in lost)


def test_an_unknown_target_fails_the_run_and_the_others_are_placed(tree):
    done = run(tree, "cp39", "cp312")
    assert done.returncode == 1
    assert listing(tree) == {SDIST, wheel("cp312")}
    assert "cp39: not built: unknown target 'cp39'" in reason(done)
