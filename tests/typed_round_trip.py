"""Typed code through formatter, `zorbel --fences`, formatter: the round trip.

The corpus is code nobody here wrote: the typeshed stubs that mypy ships
(`mypy/typeshed/stdlib/**/*.pyi`, every STUB_STEP-th file in path order) and
the `.py` files of well-known typed packages of the test extra that use
`@overload` or `Protocol`. Each formatter release runs from its own venv
under `build/fence-trials/` (made on first use, shared with
`scripts/fence_trials.py`).

For one formatter and a folder of copies:

1. the formatter formats the folder (files it fails on, or that it does not
   settle on itself, are left out);
2. `zorbel --fences`, then the formatter's check: a file that it would
   reformat needs a second round, a file it fails on is a failure;
3. formatter, `zorbel --fences`, formatter once more, then the check again:
   a file that is still changing never settles;
4. every file keeps its syntax tree.

    .venv/bin/python tests/typed_round_trip.py [NAME ...]   # prints the figures
"""
from __future__ import annotations

import ast
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import warnings
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
VENVS = ROOT / "build" / "fence-trials"
ZORBEL = Path(sys.executable).parent / "zorbel"

# name -> (venv folder, requirement); the oldest and the newest release of each.
FORMATTERS = {
    "black24.10": ("venv-black24", "black==24.10.0"),
    "black25.12": ("venv-black25", "black>=25.12,<26"),
    "black26": ("venv-black26", "black>=26.12,<27"),
    # the newest release that installs under Python 3.10 (the test extra's)
    "black26.10": ("venv-black2610", "black==26.10.1"),
    "ruff0.8": ("venv-ruff08", "ruff==0.8.6"),
    "ruff": ("venv-ruff", "ruff>=0.17"),
}

# Typed packages of the test extra whose modules use overloads or protocols.
PACKAGES = ("click", "attr", "cattrs", "packaging", "_pytest", "hypothesis", "jsonschema",
            "referencing", "pygls", "libcst", "typing_extensions")
TYPED = re.compile(r"^\s*@(\w+\.)*overload\b|\bProtocol\b", re.M)
STUB_STEP = int(os.environ.get("ZORBEL_TYPED_STUB_STEP", "2"))


def _interpreter() -> str:
    """A Python that every release installs under (Black 26.12 needs 3.11)."""
    if sys.version_info >= (3, 11):
        return sys.executable
    for candidate in ("python3.13", "python3.12", "python3.11"):
        found = shutil.which(candidate)
        if found and subprocess.run([found, "-c", "pass"], capture_output=True).returncode == 0:
            return found
    return sys.executable


def ensure_venv(name: str) -> Path:
    """The formatter's executable, its venv made and filled on first use."""
    folder, requirement = FORMATTERS[name]
    venv = VENVS / folder
    tool = venv / "bin" / ("ruff" if name.startswith("ruff") else "black")
    if not tool.exists():
        VENVS.mkdir(parents=True, exist_ok=True)
        subprocess.run([_interpreter(), "-m", "venv", str(venv)], check=True)
        subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "install", "--quiet", requirement],
                       check=True)
    return tool


def _parses(text: str) -> bool:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            ast.parse(text)
        except (SyntaxError, ValueError):
            return False
    return True


def corpus() -> list[tuple[str, str]]:
    """(name to write the copy under, text): stubs first, then typed modules.
    Files that the running interpreter cannot parse are left out (zorbel
    would leave them alone anyway)."""
    purelib = Path(sysconfig.get_paths()["purelib"])
    found = []
    stubs = sorted((purelib / "mypy" / "typeshed" / "stdlib").rglob("*.pyi"))
    for path in stubs[::STUB_STEP]:
        found.append(("stub__" + "__".join(path.relative_to(purelib / "mypy").parts), path))
    for package in PACKAGES:
        base = purelib / package
        paths = sorted(base.rglob("*.py")) if base.is_dir() else [purelib / f"{package}.py"]
        for path in paths:
            if path.exists():
                found.append(("py__" + "__".join(path.relative_to(purelib).parts), path))
    out = []
    for name, path in found:
        try:
            text = path.read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        if name.startswith("py__") and not TYPED.search(text):
            continue
        if _parses(text):
            out.append((name, text))
    return out


@dataclass
class Outcome:
    files: int = 0
    lines: int = 0
    failures: list = field(default_factory=list)      # the formatter failed on zorbel's output
    second_round: list = field(default_factory=list)  # the check failed right after zorbel
    unsettled: list = field(default_factory=list)     # still changing after two rounds
    tree_changed: list = field(default_factory=list)
    marks: int = 0
    pairs: int = 0

    def one_round_share(self) -> float:
        return 1.0 - len(self.second_round) / max(self.files, 1)


def _formatter_command(name: str, tool: Path, check: bool) -> list:
    if name.startswith("ruff"):
        return [str(tool), "format", "--isolated", *(["--check"] if check else ["--quiet"])]
    return [str(tool), *(["--check"] if check else ["--quiet"])]


def _reported(output: str, folder: Path, pattern: str) -> set:
    """Names of the files in `folder` that lines matching `pattern` name."""
    names = set()
    for line in output.splitlines():
        if re.search(pattern, line, flags=re.I):
            for match in re.finditer(re.escape(str(folder)) + r"/([^\s:]+)", line):
                names.add(match.group(1))
    return names


def format_folder(name: str, tool: Path, folder: Path, *, check: bool = False) -> tuple[set, set]:
    """(files the formatter would change, files it failed on)."""
    env = dict(os.environ, BLACK_CACHE_DIR=str(folder.parent / "black-cache"),
               RUFF_CACHE_DIR=str(folder.parent / "ruff-cache"), NO_COLOR="1")
    result = subprocess.run([*_formatter_command(name, tool, check), str(folder)], capture_output=True,
                            text=True, env=env, cwd=str(folder.parent), timeout=900)
    output = result.stdout + "\n" + result.stderr
    failed = _reported(output, folder, r"^error")
    changed = _reported(output, folder, r"would reformat") if check else set()
    return changed - failed, failed


def zorbel_folder(folder: Path) -> None:
    result = subprocess.run([str(ZORBEL), "--fences", "--quiet", str(folder)], capture_output=True,
                            text=True, cwd=str(folder.parent), timeout=900)
    assert result.returncode in (0, 1), result.stderr[-3000:]


def round_trip(name: str, files: list[tuple[str, str]], work: Path) -> Outcome:
    tool = ensure_venv(name)
    folder = work / name / "code"
    folder.mkdir(parents=True)
    for file_name, text in files:
        (folder / file_name).write_text(text, encoding="utf-8")
    _, failed = format_folder(name, tool, folder)
    _, failed_again = format_folder(name, tool, folder)
    changed, failed_check = format_folder(name, tool, folder, check=True)
    for bad in failed | failed_again | failed_check | changed:  # not the formatter's own fixed point
        (folder / bad).unlink(missing_ok=True)
    formatted = {p.name: p.read_text(encoding="utf-8") for p in sorted(folder.iterdir())}

    outcome = Outcome(files=len(formatted), lines=sum(t.count("\n") for t in formatted.values()))
    zorbel_folder(folder)
    for text in (p.read_text(encoding="utf-8") for p in folder.iterdir()):
        outcome.marks += text.count("# zorbel  # fmt: skip")
        outcome.pairs += len(re.findall(r"^\s*# zorbel: aligned$", text, flags=re.M))
    changed, failed = format_folder(name, tool, folder, check=True)
    outcome.second_round = sorted(changed)
    outcome.failures = sorted(failed)
    for _ in range(2):
        _, failed = format_folder(name, tool, folder)
        outcome.failures = sorted(set(outcome.failures) | failed)
        zorbel_folder(folder)
    changed, failed = format_folder(name, tool, folder, check=True)
    outcome.unsettled = sorted(changed | failed)
    outcome.failures = sorted(set(outcome.failures) | failed)
    for file_name, before in formatted.items():
        after = (folder / file_name).read_text(encoding="utf-8")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            if ast.dump(ast.parse(before)) != ast.dump(ast.parse(after)):
                outcome.tree_changed.append(file_name)
    return outcome


def main(names: list[str]) -> None:
    files = corpus()
    print(f"{len(files)} files ({sum(n.startswith('stub__') for n, _ in files)} stubs)")
    print(f"{'formatter':12}{'files':>7}{'lines':>8}{'failed':>8}{'2nd round':>11}"
          f"{'one round':>11}{'unsettled':>11}{'tree':>6}{'marks':>7}{'pairs':>7}")
    with tempfile.TemporaryDirectory() as tmp:
        for name in names or list(FORMATTERS):
            o = round_trip(name, files, Path(tmp))
            print(f"{name:12}{o.files:>7}{o.lines:>8}{len(o.failures):>8}{len(o.second_round):>11}"
                  f"{o.one_round_share():>10.1%}{len(o.unsettled):>11}{len(o.tree_changed):>6}"
                  f"{o.marks:>7}{o.pairs:>7}")
            for label, names_ in (("failed", o.failures), ("second round", o.second_round),
                                  ("unsettled", o.unsettled), ("tree changed", o.tree_changed)):
                if names_:
                    print(f"    {label}: {' '.join(names_[:8])}")
            shutil.rmtree(Path(tmp) / name, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
