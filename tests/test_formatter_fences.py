"""The pre-commit contract with the real formatters, Black and ruff.

After `formatter; zorbel --fences`, the formatter's own check and
`zorbel --fences --check` both pass, the program is the same, and every
aligned line is byte for byte as zorbel wrote it.  The fixtures in
`tests/fences/` cover statement-level groups, dict and list entries, call
arguments, parameters of multi-line `def` headers, decorated one-liners,
nested brackets and clause headers that nothing protects; a sample of the
standard library shows the same on code nobody here wrote.
"""
from __future__ import annotations

import ast
import functools
import os
import platform
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from cli_helpers import BIN, run_zorbel
from safe_corpus import ast_dump, read_source, stdlib_files
from cli_helpers import align_sections, core_align_sections, run_sections

FIXTURES = Path(__file__).parent / "fences"
EXPECTED = FIXTURES / "expected"
EXPECTED_SKIP = FIXTURES / "expected-skip"
FIXTURE_NAMES = sorted(p.stem for p in FIXTURES.glob("*.py"))

# Fixtures whose every line is already as both formatters write it.
FORMATTED_FIXTURES = [name for name in FIXTURE_NAMES if name != "oneliners"]


def _tool(name: str) -> str:
    path = BIN / name
    if path.exists():
        return str(path)
    found = shutil.which(name)
    if found is None:
        pytest.skip(f"{name} is not installed")
    return found


def _black_version() -> tuple:
    out = subprocess.run([_tool("black"), "--version"], capture_output=True, text=True).stdout
    match = re.search(r"(\d+)\.(\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


def formatter(name: str, target: Path, *, check: bool = False) -> subprocess.CompletedProcess:
    if name == "ruff":
        command = [_tool("ruff"), "format", "--isolated"]
    else:
        command = [_tool("black")]
    command.append("--check" if check else "--quiet")
    env = dict(os.environ, BLACK_CACHE_DIR=str(target.parent / ".black-cache"))
    return subprocess.run(
        [*command, str(target)], capture_output=True, text=True, env=env, timeout=600
    )


# (formatter, zorbel's fence options); the module's own spelling is honoured
# by ruff and by Black from 25.12 on.
MODULE = ("--fences", "--fence-style", "module", "--fence-min-lines", "1")
BLACK = ("--fences", "--fence-style", "black", "--fence-min-lines", "1")
SKIP = ("--fences",)  # the default protection: skip marks, fence-min-lines 2
PAIRS = [
    pytest.param("ruff", MODULE, id="ruff-module"),
    pytest.param("ruff", BLACK, id="ruff-black"),
    pytest.param("black", BLACK, id="black-black"),
    pytest.param("black", MODULE, id="black-module"),
    pytest.param("ruff", SKIP, id="ruff-skip"),
    pytest.param("black", SKIP, id="black-skip"),
]


def _skip_unsupported(name: str, flags) -> None:
    if name == "black" and "module" in flags and _black_version() < (25, 12):
        pytest.skip("Black before 25.12 does not honour the module's fence spelling")


def zorbel(*args, cwd: Path) -> subprocess.CompletedProcess:
    result = run_sections(*args, cwd=cwd)
    assert result.returncode in (0, 1), result.stderr.decode()
    return result


def expected_output(name: str, flags) -> str:
    """The fixture as `zorbel --fences` writes it, in the chosen spelling
    (the expected files hold the module's spelling)."""
    if flags == SKIP:
        return (EXPECTED_SKIP / f"{name}.py").read_text()
    text = (EXPECTED / f"{name}.py").read_text()
    if "black" not in flags:
        return text
    text = re.sub(
        r"^( *)#             fmt: off$", r"\1# fmt: off\n\1# zorbel: aligned", text, flags=re.M
    )
    return re.sub(r"^( *)#             fmt: on$", r"\1# fmt: on", text, flags=re.M)


@pytest.mark.parametrize("name", FORMATTED_FIXTURES)
@pytest.mark.parametrize("tool, flags", PAIRS)
def test_formatter_then_zorbel_settles(tmp_path, tool, flags, name):
    _skip_unsupported(tool, flags)
    path = tmp_path / f"{name}.py"
    shutil.copy(FIXTURES / f"{name}.py", path)
    assert formatter(tool, path).returncode == 0
    formatted = path.read_text()

    assert zorbel(*flags, path.name, cwd=tmp_path).returncode == 0
    aligned = path.read_text()
    assert aligned == expected_output(name, flags)
    assert ast_dump(aligned) == ast_dump(formatted)

    check = formatter(tool, path, check=True)
    assert check.returncode == 0, check.stdout + check.stderr
    again = run_sections("--check", *flags, path.name, cwd=tmp_path)
    assert again.returncode == 0, again.stderr.decode()
    assert formatter(tool, path).returncode == 0
    assert path.read_text() == aligned


@pytest.mark.parametrize("name", FIXTURE_NAMES)
@pytest.mark.parametrize("tool, flags", PAIRS)
def test_zorbel_then_formatter_keeps_every_aligned_line(tmp_path, tool, flags, name):
    _skip_unsupported(tool, flags)
    if flags == SKIP and name == "oneliners":
        pytest.skip("skip marks protect aligned statements only: a lone one-line statement is the formatter's")
    path = tmp_path / f"{name}.py"
    shutil.copy(FIXTURES / f"{name}.py", path)
    zorbel(*flags, path.name, cwd=tmp_path)
    aligned = path.read_text()
    assert aligned == expected_output(name, flags)

    assert formatter(tool, path).returncode == 0
    assert path.read_text() == aligned
    again = run_sections("--check", *flags, path.name, cwd=tmp_path)
    assert again.returncode == 0, again.stderr.decode()


@functools.lru_cache(maxsize=None)
def _stdlib_sample(count: int = 160):
    """A fixed, spread-out sample of parseable standard-library files."""
    candidates = [
        path
        for path in stdlib_files()
        if not re.search(r"[/\\](test|tests|lib2to3|idle_test)[/\\]", path)
    ]
    step = max(1, len(candidates) // (count + count // 4))
    sample = []
    for path in candidates[::step]:
        text = read_source(path)
        if text is None or not text.isascii():
            continue
        try:
            compile(text, path, "exec", ast.PyCF_ONLY_AST)
        except (SyntaxError, ValueError):
            continue
        sample.append((path, text))
    if len(sample) < count:
        pytest.skip("too few standard-library files")
    return tuple(sample[:count])


def _padded_fences(text: str) -> int:
    return sum(
        1
        for line in text.splitlines()
        if line.strip() in ("# fmt: off", "#             fmt: off") or line.endswith("# zorbel  # fmt: skip")
    )


@pytest.mark.skipif(
    platform.python_implementation() != "CPython",
    reason="the round trip over the standard library runs under CPython "
    "(the formatters are slow under PyPy)",
)
@pytest.mark.parametrize("tool, flags", PAIRS)
def test_standard_library_sample_settles(tmp_path, tool, flags):
    _skip_unsupported(tool, flags)
    root = tmp_path / "sample"
    root.mkdir()
    paths = []
    for index, (source, text) in enumerate(_stdlib_sample()):
        path = root / f"m{index:03d}_{Path(source).name}"
        path.write_text(text)
        paths.append(path)
    formatter(tool, root)
    # Files the formatter itself does not settle on say nothing about zorbel.
    unsettled = formatter(tool, root, check=True)
    for path in paths:
        if path.name in unsettled.stdout + unsettled.stderr:
            path.unlink()
    paths = [p for p in paths if p.exists()]
    assert len(paths) >= 150
    formatted = {p: p.read_text() for p in paths}

    zorbel(*flags, "--workers", "1", root.name, cwd=tmp_path)
    aligned = {p: p.read_text() for p in paths}
    assert sum(_padded_fences(t) for t in aligned.values()) > 0
    for path in paths:
        if aligned[path] != formatted[path]:
            assert ast_dump(aligned[path]) == ast_dump(formatted[path]), path.name

    check = formatter(tool, root, check=True)
    assert check.returncode == 0, (check.stdout + check.stderr)[:3000]
    again = run_sections("--check", *flags, root.name, cwd=tmp_path)
    assert again.returncode == 0, again.stderr.decode()[:3000]
