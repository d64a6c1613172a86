"""Over real code nobody here wrote, aligning never changes the program.

The standard libraries of CPython 3.10, 3.12 and 3.13 and the 3.13 standard
library's test folder are aligned here, in every style and fence setting, as
the command aligns a file (decoded with its declared encoding, line endings
kept, encoded back); the interpreter that owns each library then compares
the syntax trees it reads from the original and the aligned bytes, one
subprocess per corpus and setting.

The check reads about 60 MB of source per setting, so it runs in the main
test target only: `make test` sets ZORBEL_CORPUS=1; the other interpreter
targets, which run the same suite, skip it.
"""
from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

import zorbel
from zorbel.source_io import SourceError, decode_source, encode_source

HERE = Path(__file__).resolve().parent
FIND_PYTHON = HERE.parent / "scripts" / "find-python.sh"

STYLES = ("grid", "pep8")

# (interpreter version, part of its standard library)
CORPORA = [("3.10", "lib"), ("3.12", "lib"), ("3.13", "lib"), ("3.13", "test")]

pytestmark = pytest.mark.skipif(
    os.environ.get("ZORBEL_CORPUS") != "1",
    reason="the standard-library corpora run under `make test` (ZORBEL_CORPUS=1) only",
)


def interpreter(version):
    found = subprocess.run([str(FIND_PYTHON), version], capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.strip():
        pytest.skip(f"no CPython {version} on this machine")
    return found.stdout.strip()


def corpus_files(python, part):
    root = Path(
        subprocess.run(
            [python, "-c", "import sysconfig; print(sysconfig.get_paths()['stdlib'])"],
            capture_output=True, text=True, check=True,
        ).stdout.strip()
    )
    base = root / "test" if part == "test" else root
    files = []
    for directory, subdirs, names in os.walk(base):
        subdirs[:] = sorted(
            d for d in subdirs
            if d not in {"site-packages", "dist-packages", "__pycache__"}
            and not (part == "lib" and Path(directory) == root and d == "test")
        )
        files.extend(Path(directory, n) for n in sorted(names) if n.endswith(".py"))
    return files


def align_file(data, style, fences):
    source = decode_source(data)
    return encode_source(zorbel.align(source.text, fences=fences, style=style), source)


@pytest.mark.parametrize("style", STYLES)
@pytest.mark.parametrize("fences", [False, True], ids=["no fences", "fences"])
@pytest.mark.parametrize("version, part", CORPORA, ids=[f"{v}-{p}" for v, p in CORPORA])
def test_aligning_keeps_the_syntax_tree_under_the_owning_interpreter(
    tmp_path, version, part, style, fences
):
    python = interpreter(version)
    pairs = []
    failed_to_align = []
    for number, path in enumerate(corpus_files(python, part)):
        data = path.read_bytes()
        try:
            aligned = align_file(data, style, fences)
        except (SourceError, UnicodeError):
            continue  # does not decode, or the result would not encode: never written
        except Exception as exc:  # noqa: BLE001 - any other failure is a finding
            failed_to_align.append(f"{path}: {type(exc).__name__}: {exc}")
            continue
        if aligned == data:
            continue
        out = tmp_path / f"{number}.py"
        out.write_bytes(aligned)
        pairs.append(f"{path}\t{out}\n")
    assert not failed_to_align, failed_to_align[:5]
    listing = tmp_path / "pairs.txt"
    listing.write_text("".join(pairs), encoding="utf-8")

    result = subprocess.run(
        [python, str(HERE / "tree_check.py"), str(listing)], capture_output=True, text=True
    )
    assert result.returncode == 0, result.stderr[-2000:]
    lines = result.stdout.splitlines()
    print(f"\n{version} {part} {style} fences={fences}: {lines[-1]}")
    differing = [line for line in lines if line.startswith("DIFFERS")]
    assert not differing, "\n".join(differing[:10])
    checked = int(lines[-1].split()[1])
    # The default style aligns tables only: far fewer files change.
    assert checked > (25 if style == "pep8" else 100)
