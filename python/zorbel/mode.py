"""Everything that changes the text zorbel writes, as types, and the one
table of settings that drives both the command line and `[tool.zorbel]`."""
from __future__ import annotations

import operator
from dataclasses import dataclass, fields
from enum import Enum
from typing import Any, List, Mapping, Optional, Sequence, Tuple

# The largest line number a range may name: the core counts lines in 64 bits.
MAX_LINE = 2**63 - 1


class Style(str, Enum):
    """How an aligned block is laid out."""

    PEP8 = "pep8"  # keeps the source's spacing, pads only where a space stands
    GRID = "grid"  # every token a column, re-spaced by the module's rules


class FenceStyle(str, Enum):
    """How the fence lines zorbel adds are spelled."""

    MODULE = "module"  # "#             fmt: off" / "#             fmt: on"
    # "# fmt: off" / "# fmt: on"; in the pep8 style a line "# zorbel: aligned"
    # follows "# fmt: off", so that zorbel knows its own fences
    BLACK = "black"


def checked_line_ranges(
    line_ranges: Optional[Sequence[Tuple[int, int]]],
) -> Optional[List[Tuple[int, int]]]:
    """`line_ranges` as a list of (start, end) pairs of int, checked.

    Raises TypeError unless it is None or a sequence of pairs of integers
    (a float, a string or a bool is refused, never converted), and
    ValueError for a range whose start is below 1 or above its end, or whose
    end is past MAX_LINE.
    """
    if line_ranges is None:
        return None
    if isinstance(line_ranges, (str, bytes)) or not isinstance(line_ranges, Sequence):
        raise TypeError(
            f"line_ranges must be a list of (start, end) pairs, not {type(line_ranges).__name__}"
        )
    checked = []
    for pair in line_ranges:
        if isinstance(pair, (str, bytes)) or not isinstance(pair, Sequence) or len(pair) != 2:
            raise TypeError(f"line_ranges: each range must be a (start, end) pair, not {pair!r}")
        try:
            if any(isinstance(n, bool) for n in pair):
                raise TypeError
            start, end = operator.index(pair[0]), operator.index(pair[1])
        except TypeError:
            raise TypeError(f"line_ranges: line numbers must be integers, not {pair!r}") from None
        if start < 1 or end < start:
            raise ValueError(
                f"line_ranges: {pair!r}: lines are numbered from 1 and start must not exceed end"
            )
        if end > MAX_LINE:
            raise ValueError(f"line_ranges: {pair!r}: line numbers go up to {MAX_LINE}")
        checked.append((start, end))
    return checked


@dataclass(frozen=True)
class Mode:
    """The settings that decide the output text."""

    style: Style = Style.PEP8
    fences: bool = False
    fence_style: FenceStyle = FenceStyle.MODULE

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
        "'module' (default): fence lines '#             fmt: off' / 'on', which ruff "
        "and Black 25.12 or later honour; 'black': '# fmt: off' followed by "
        "'# zorbel: aligned', and '# fmt: on', which every Black from 24 on and ruff honour",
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
