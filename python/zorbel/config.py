"""Settings from the `[tool.zorbel]` table of the nearest pyproject.toml.

The search starts at the folder that holds all the given paths and walks up;
the first pyproject.toml with a `[tool.zorbel]` table, or a line length for
Black or ruff, wins. Without `line-length` in `[tool.zorbel]`, the line
length is that of `[tool.black]`, else of `[tool.ruff]`.
"""
from __future__ import annotations

import os
import sys

from zorbel.mode import SETTINGS_BY_KEY, TargetVersion

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Dict, Iterable, Optional


class ConfigError(Exception):
    """A pyproject.toml that cannot be read or holds a bad setting."""


def common_base(paths: Iterable[str]) -> str:
    folders = []
    for path in paths:
        if path == "-":
            folders.append(os.getcwd())
            continue
        absolute = os.path.abspath(path)
        folders.append(absolute if os.path.isdir(absolute) else os.path.dirname(absolute))
    if not folders:
        return os.getcwd()
    try:
        return os.path.commonpath(folders)
    except ValueError:  # different drives
        return os.getcwd()


def find_pyproject(start: str) -> Optional[str]:
    """The nearest pyproject.toml at or above `start` with a [tool.zorbel]
    table or a line-length in [tool.black] or [tool.ruff]."""
    folder = os.path.abspath(start)
    while True:
        candidate = os.path.join(folder, "pyproject.toml")
        if os.path.isfile(candidate) and _has_zorbel_table(candidate):
            return candidate
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def _load(path: str) -> Dict[str, Any]:
    # The TOML reader only when a pyproject.toml is read.
    if sys.version_info >= (3, 11):
        import tomllib
    else:
        import tomli as tomllib

    try:
        with open(path, "rb") as handle:
            return tomllib.load(handle)
    except OSError as exc:
        raise ConfigError(f"cannot read {path}: {exc.strerror or exc}") from exc
    except tomllib.TOMLDecodeError as exc:
        raise ConfigError(f"cannot parse {path}: {exc}") from exc


def _has_zorbel_table(path: str) -> bool:
    try:
        with open(path, "rb") as handle:
            raw = handle.read()
    except OSError:
        return False
    if b"zorbel" not in raw and b"tool" not in raw:
        return False
    tool = _load(path).get("tool", {})
    # A `tool` that is not a table is reported by read_config.
    return not isinstance(tool, dict) or "zorbel" in tool or _formatter_line_length(tool) is not None


# The tables whose line-length zorbel follows when its own table gives none.
FORMATTER_TABLES = ("black", "ruff")


def _formatter_line_length(tool: Dict[str, Any]) -> Optional[int]:
    """Black's line length, else ruff's; None when neither sets a usable one."""
    for name in FORMATTER_TABLES:
        table = tool.get(name)
        if isinstance(table, dict):
            value = table.get("line-length")
            if isinstance(value, int) and not isinstance(value, bool) and value >= 1:
                return value
    return None


def _zorbel_table(path: str) -> Dict[str, Any]:
    tool = _load(path).get("tool", {})
    if not isinstance(tool, dict):
        raise ConfigError(f"{path}: tool must be a table, not {type(tool).__name__}")
    table = tool.get("zorbel", {})
    if not isinstance(table, dict):
        raise ConfigError(
            f"{path}: [tool.zorbel] must be a table, not {type(table).__name__}"
        )
    return table


def read_config(path: str) -> Dict[str, Any]:
    """The validated [tool.zorbel] settings of `path`, keyed by option name;
    the target version comes from `requires-python` when the table has none."""
    table = _zorbel_table(path)
    settings: Dict[str, Any] = {}
    for key, value in table.items():
        setting = SETTINGS_BY_KEY.get(key)
        if setting is None:
            known = ", ".join(sorted(SETTINGS_BY_KEY))
            raise ConfigError(f"{path}: unknown key {key!r} in [tool.zorbel] (known: {known})")
        try:
            settings[setting.name] = setting.convert(value)
        except ValueError as exc:
            raise ConfigError(f"{path}: [tool.zorbel] {exc}") from None
    if "target_version" not in settings:
        target = target_from_requires_python(path)
        if target is not None:
            settings["target_version"] = target
    if "line_length" not in settings:
        length = _formatter_line_length(_load(path).get("tool", {}))
        if length is not None:
            settings["line_length"] = length
    return settings


def target_from_requires_python(path: str) -> Optional[TargetVersion]:
    """The oldest version from py38 to py314 that `requires-python` in the
    `[project]` table of `path` allows, as ruff takes it; None when the key
    is missing or allows none of them."""
    project = _load(path).get("project", {})
    required = project.get("requires-python") if isinstance(project, dict) else None
    if not isinstance(required, str):
        return None
    from packaging.specifiers import InvalidSpecifier, SpecifierSet

    try:
        allowed = SpecifierSet(required)
    except InvalidSpecifier:
        raise ConfigError(f"{path}: requires-python is not a version specifier: {required!r}")
    for version in TargetVersion:
        if any(allowed.contains(f"3.{version.minor}{patch}") for patch in ("", ".99")):
            return version
    return None
