"""Everything that changes the text zorbel writes, as types, and the one
table of settings that drives both the command line and `[tool.zorbel]`."""
from __future__ import annotations

from dataclasses import dataclass, fields
from enum import Enum
from typing import Any, Mapping, Optional, Tuple


class Style(str, Enum):
    """How an aligned block is laid out."""

    PEP8 = "pep8"  # keeps the source's spacing, pads only where a space stands
    GRID = "grid"  # every token a column, re-spaced by the module's rules


class FenceStyle(str, Enum):
    """How zorbel protects an aligned statement from formatters."""

    # a trailing "# zorbel  # fmt: skip" on the statement's last line (a
    # "black" pair where a mark cannot hold the alignment)
    SKIP = "skip"
    MODULE = "module"  # "#             fmt: off" / "#             fmt: on"
    # "# fmt: off" / "# fmt: on"; in the pep8 style a line "# zorbel: aligned"
    # follows "# fmt: off", so that zorbel knows its own fences
    BLACK = "black"


@dataclass(frozen=True)
class Mode:
    """The settings that decide the output text."""

    style: Style = Style.PEP8
    # True: protect aligned blocks; False: remove zorbel's own protection;
    # None: keep the protection a file has and add none.
    fences: Optional[bool] = None
    fence_style: FenceStyle = FenceStyle.SKIP
    fence_min_lines: int = 2

    @classmethod
    def from_settings(cls, settings: Mapping[str, Any]) -> "Mode":
        """The Mode of converted settings, keyed by option name; other keys
        are left out, and a missing setting takes its default."""
        return cls(**{f.name: settings[f.name] for f in fields(cls) if f.name in settings})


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
        if self.kind is int:
            if isinstance(value, bool) or not isinstance(value, int):
                raise ValueError(f"{self.key} must be an int, not {type(value).__name__}")
            if value < 1:
                raise ValueError(f"{self.key} must be at least 1")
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
        "--fences protects aligned statements from formatters (Black, ruff); "
        "--no-fences removes zorbel's own protection; neither keeps the protection "
        "a file has, aligns inside it and adds none",
        None,
    ),
    Setting(
        "fence_style",
        "fence-style",
        FenceStyle,
        "'skip' (default): a trailing '# zorbel  # fmt: skip' on each protected "
        "statement's last line; 'module': fence lines '#             fmt: off' / 'on', "
        "which ruff and Black 25.12 or later honour; 'black': '# fmt: off' followed by "
        "'# zorbel: aligned', and '# fmt: on', which every Black from 24 on and ruff honour",
        FenceStyle.SKIP,
    ),
    Setting(
        "fence_min_lines",
        "fence-min-lines",
        int,
        "with --fences, align and protect a block only when at least this many of "
        "its lines get padding (default: 2)",
        2,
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
    Setting(
        "force_exclude",
        "force-exclude",
        bool,
        "apply the excludes and .gitignore files to files named on the command "
        "line (and to --stdin-filename) too",
        False,
    ),
)

SETTINGS_BY_KEY = {setting.key: setting for setting in SETTINGS}
SETTINGS_BY_NAME = {setting.name: setting for setting in SETTINGS}
