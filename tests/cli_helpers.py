"""Running the installed `zorbel` command in a subprocess."""
from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path
from typing import Mapping, Optional, Sequence, Union

BIN = Path(sys.executable).parent
ZORBEL = str(BIN / "zorbel")

# Inputs that align the same way whatever else the aligner learns.
SOURCE = 'T = {\n    "x": 1,\n    "long_name": 22,\n    "yy": 3,\n}\n'
ALIGNED = 'T = {\n    "x":         1,\n    "long_name": 22,\n    "yy":        3,\n}\n'


def run_zorbel(
    *args: Union[str, os.PathLike],
    cwd: Union[str, os.PathLike],
    stdin: Optional[bytes] = None,
    command: Optional[Sequence[str]] = None,
    env: Optional[Mapping[str, str]] = None,
) -> subprocess.CompletedProcess:
    """Run the console script; stdout and stderr are bytes.

    The cache folder is the one the test session set, unless `env` names one.
    """
    env = {**os.environ, **(env or {})}
    env.pop("PYTHONPATH", None)
    return subprocess.run(
        [*(command or [ZORBEL]), *map(str, args)],
        cwd=str(cwd),
        input=stdin if stdin is not None else b"",
        capture_output=True,
        env=env,
        timeout=120,
    )


def assert_clean_error(result: subprocess.CompletedProcess) -> str:
    """The command failed with one-line messages and no traceback; returns stderr."""
    err = result.stderr.decode()
    assert "Traceback" not in err, err
    assert err.strip(), "expected a message on standard error"
    return err


def run_sections(*args: Union[str, os.PathLike], **kwargs) -> subprocess.CompletedProcess:
    """run_zorbel in the sections style, which aligns every section of two
    lines or more: the style of tests pinned on pairs of lines."""
    return run_zorbel("--style", "sections", *args, **kwargs)


def align_sections(*args, **kwargs) -> str:
    """zorbel.align in the sections style (unless a style is given)."""
    import zorbel

    return zorbel.align(*args, **{"style": "sections", **kwargs})


def core_align_sections(*args, **kwargs) -> str:
    """_zorbel.align in the sections style (unless a style is given)."""
    import _zorbel

    return _zorbel.align(*args, **{"style": "sections", **kwargs})
