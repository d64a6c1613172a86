"""Finding the files to align.

Directories are walked for `*.py` and `*.pyi` files in a stable (sorted)
order.  A folder or file is skipped when the exclude pattern matches its
path relative to the directory given on the command line, written with
forward slashes, a leading "/" and, for folders, a trailing "/" (as Black
does).  Files named on the command line are always taken.
"""
from __future__ import annotations

import os
import re
from dataclasses import dataclass, field
from typing import List, Optional, Pattern

DEFAULT_EXCLUDES = (
    r"/(\.[^/]*|venv|env|__pycache__|__pypackages__|build|dist|_build|buck-out"
    r"|node_modules|site-packages|[^/]*\.egg-info)/$"
)

SOURCE_SUFFIXES = (".py", ".pyi")


@dataclass
class Discovery:
    files: List[str] = field(default_factory=list)
    # Directories given on the command line in which no file was found.
    empty_dirs: List[str] = field(default_factory=list)


def compile_pattern(pattern: str, option: str) -> Pattern[str]:
    try:
        return re.compile(pattern)
    except re.error as exc:
        raise ValueError(f"invalid regular expression for {option}: {exc}") from exc


def _excluded(relative: str, patterns: List[Pattern[str]]) -> bool:
    return any(pattern.search(relative) for pattern in patterns)


def walk(root: str, patterns: List[Pattern[str]]) -> List[str]:
    found: List[str] = []
    for folder, dirs, files in os.walk(root):
        relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        prefix = "/" if relative_folder == "." else "/" + relative_folder + "/"
        dirs[:] = sorted(
            name
            for name in dirs
            if not _excluded(prefix + name + "/", patterns)
            and not os.path.islink(os.path.join(folder, name))
        )
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            if _excluded(prefix + name, patterns):
                continue
            found.append(os.path.join(folder, name))
    return found


def discover(
    sources: List[str], exclude: Optional[Pattern[str]], extend_exclude: Optional[Pattern[str]]
) -> Discovery:
    """Expand the command line's paths ("-" stays as it is).

    Missing paths must have been rejected before.
    """
    patterns = [p for p in (exclude, extend_exclude) if p is not None]
    result = Discovery()
    seen = set()
    for source in sources:
        if source != "-" and os.path.isdir(source):
            files = walk(source, patterns)
            if not files:
                result.empty_dirs.append(source)
        else:
            files = [source]
        for path in files:
            key = path if path == "-" else os.path.realpath(path)
            if key in seen:
                continue
            seen.add(key)
            result.files.append(path)
    return result
