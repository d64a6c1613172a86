"""Everything that changes the text zorbel writes, as types, and the one
table of settings that drives both the command line and `[tool.zorbel]`."""
from __future__ import annotations

from dataclasses import dataclass
from enum import Enum
from typing import Any, Optional, Tuple


class Style(str, Enum):
    """How an aligned block is laid out."""

    PEP8 = "pep8"  # keeps the source's spacing, pads only where a space stands
    GRID = "grid"  # every token a column, re-spaced by the module's rules


class FenceStyle(str, Enum):
    """How the fence lines zorbel adds are spelled."""

    MODULE = "module"  # "#             fmt: off" / "#             fmt: on"
    BLACK = "black"  # "# fmt: off" / "# fmt: on"


@dataclass(frozen=True)
class Mode:
    """The settings that decide the output text."""

    style: Style = Style.PEP8
    fences: bool = False
    fence_style: FenceStyle = FenceStyle.MODULE


@dataclass(frozen=True)
class Setting:
    """One setting: its option name, its `[tool.zorbel]` key, its type and
    (for a choice) the enum whose values it takes."""

    name: str  # attribute name (argparse dest, Mode field)
    key: str  # key in [tool.zorbel]; the option is "--" + key
    kind: type  # bool, str or an Enum
    help: str
    default: Any = None

    @property
    def choices(self) -> Optional[Tuple[str, ...]]:
        if isinstance(self.kind, type) and issubclass(self.kind, Enum):
            return tuple(member.value for member in self.kind)
        return None

    def convert(self, value: Any) -> Any:
        """The value as the program uses it; ValueError when it does not fit."""
        choices = self.choices
        if choices is not None:
            if not isinstance(value, str) or value not in choices:
                raise ValueError(f"{self.key} must be one of {', '.join(choices)}")
            return self.kind(value)
        if self.kind is bool and not isinstance(value, bool):
            raise ValueError(f"{self.key} must be a bool, not {type(value).__name__}")
        if self.kind is str and not isinstance(value, str):
            raise ValueError(f"{self.key} must be a str, not {type(value).__name__}")
        return value


SETTINGS: Tuple[Setting, ...] = (
    Setting(
        "style",
        "style",
        Style,
        "'pep8' (default) keeps the source's spacing and pads only where a space "
        "stands; 'grid' re-spaces every token of an aligned line as the module does",
        Style.PEP8,
    ),
    Setting(
        "fences",
        "fences",
        bool,
        "fence aligned blocks with fmt: off/on comments so that formatters keep them",
        False,
    ),
    Setting(
        "fence_style",
        "fence-style",
        FenceStyle,
        "'module' (default) keeps zorbel's own fence lines, which ruff honours; "
        "'black' writes them as '# fmt: off' / '# fmt: on', which Black needs",
        FenceStyle.MODULE,
    ),
    Setting(
        "exclude",
        "exclude",
        str,
        "regular expression for paths to skip when searching directories; "
        "replaces the default, which skips hidden, build and virtual-environment folders",
    ),
    Setting(
        "extend_exclude",
        "extend-exclude",
        str,
        "regular expression for further paths to skip, on top of --exclude",
    ),
)

SETTINGS_BY_KEY = {setting.key: setting for setting in SETTINGS}
SETTINGS_BY_NAME = {setting.name: setting for setting in SETTINGS}
