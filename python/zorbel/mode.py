"""Everything that changes the text zorbel writes, as types, and the one
table of settings that drives both the command line and `[tool.zorbel]`."""
from __future__ import annotations

import operator
from collections.abc import Sequence
from enum import Enum

from zorbel.records import FrozenRecord

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, List, Mapping, Optional, Tuple

# The largest line number a range may name: the core counts lines in 64 bits.
MAX_LINE = 2**63 - 1


class Style(str, Enum):
    """How an aligned block is laid out."""

    # aligns at anchors (=, annotation, key, row, comment) what reads as a
    # table; a block aligned by hand stays as written
    PEP8 = "pep8"
    SECTIONS = "sections"  # aligns every section of two lines or more at its anchors
    GRID = "grid"  # every token a column, re-spaced by the module's rules


class AlignKind(str, Enum):
    """A kind of anchor that the pep8 and sections styles may align."""

    ASSIGN = "assign"  # the `=` of assignments
    ANNOTATION = "annotation"  # the type after a variable's `:`
    KEY = "key"  # the value after a dict key's `:`
    ROW = "row"  # the cells of table rows, decorators and call statements
    COMMENT = "comment"  # trailing comments
    PARAMETER = "parameter"  # anything inside the parentheses of a `def`


def align_kinds(value: Any, key: str = "align") -> Tuple[AlignKind, ...]:
    """The kinds named by a list of names or a comma-separated string, in
    the order of AlignKind; ValueError naming the known kinds otherwise."""
    known = ", ".join(kind.value for kind in AlignKind)
    if isinstance(value, str):
        names = [name.strip() for name in value.split(",") if name.strip()]
    elif isinstance(value, (list, tuple)):
        names = list(value)
    else:
        raise ValueError(f"{key} must be a list of kinds ({known}), not {type(value).__name__}")
    chosen = set()
    for name in names:
        if isinstance(name, AlignKind):
            chosen.add(name)
            continue
        if not isinstance(name, str) or name not in {kind.value for kind in AlignKind}:
            raise ValueError(f"{key}: unknown kind {name!r}; the kinds are {known}")
        chosen.add(AlignKind(name))
    return tuple(kind for kind in AlignKind if kind in chosen)


class FenceStyle(str, Enum):
    """How zorbel protects an aligned statement from formatters."""

    # a trailing "# zorbel  # fmt: skip" on the statement's last line (a
    # "black" pair where a mark cannot hold the alignment)
    SKIP = "skip"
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


class Verify(str, Enum):
    """How a changed file is proven the same program."""

    TOKENS = "tokens"  # Python's tokens compared in the core; the tree when undecided
    TREE = "tree"  # the tokens, and the syntax trees as well


class TargetVersion(str, Enum):
    """The Python version whose lexical rules the token check follows."""

    PY38 = "py38"
    PY39 = "py39"
    PY310 = "py310"
    PY311 = "py311"
    PY312 = "py312"
    PY313 = "py313"
    PY314 = "py314"

    @property
    def minor(self) -> int:
        return int(self.value[3:])

    @classmethod
    def running(cls) -> "TargetVersion":
        """The running interpreter's version, within py38..py314."""
        import sys

        return cls(f"py3{min(max(sys.version_info[1], 8), 14)}")


# The line length no padding passes when neither zorbel's settings nor
# Black's or ruff's give one.
DEFAULT_LINE_LENGTH = 88


class Mode(FrozenRecord):
    """The settings that decide the output text."""

    FIELDS = ("style", "fences", "fence_style", "fence_min_lines", "line_length", "align")
    style: Style
    # True: protect aligned blocks; False: remove zorbel's own protection;
    # None: keep the protection a file has and add none.
    fences: Optional[bool]
    fence_style: FenceStyle
    fence_min_lines: int
    line_length: int
    # The anchor kinds aligned; None: the style's own (keys, rows and comments
    # in pep8, all in sections).
    align: Optional[Tuple[AlignKind, ...]]

    def __init__(
        self,
        style: Style = Style.PEP8,
        fences: Optional[bool] = None,
        fence_style: FenceStyle = FenceStyle.SKIP,
        fence_min_lines: int = 2,
        line_length: int = DEFAULT_LINE_LENGTH,
        align: Optional[Tuple[AlignKind, ...]] = None,
    ) -> None:
        self._set(style=style, fences=fences, fence_style=fence_style,
                  fence_min_lines=fence_min_lines, line_length=line_length, align=align)

    @classmethod
    def from_settings(cls, settings: Mapping[str, Any]) -> "Mode":
        """The Mode of converted settings, keyed by option name; other keys
        are left out, and a missing setting takes its default."""
        return cls(**{name: settings[name] for name in cls.FIELDS if name in settings})


class Setting(FrozenRecord):
    """One setting: its option name, its `[tool.zorbel]` key, its type and
    (for a choice) the enum whose values it takes."""

    FIELDS = ("name", "key", "kind", "help", "default", "command_line")
    name: str  # attribute name (argparse dest, Mode field)
    key: str  # key in [tool.zorbel]; the option is "--" + key
    kind: type  # bool, str or an Enum
    help: str
    default: Any
    # False for a setting of the editor server only (no command-line option)
    command_line: bool

    def __init__(self, name: str, key: str, kind: type, help: str, default: Any = None,
                 command_line: bool = True) -> None:
        self._set(name=name, key=key, kind=kind, help=help, default=default,
                  command_line=command_line)

    @property
    def choices(self) -> Optional[Tuple[str, ...]]:
        if self.kind is AlignKind:  # a list of them, not one
            return None
        if isinstance(self.kind, type) and issubclass(self.kind, Enum):
            return tuple(member.value for member in self.kind)
        return None

    def convert(self, value: Any) -> Any:
        """The value as the program uses it; ValueError when it does not fit."""
        if self.kind is AlignKind:
            return align_kinds(value, self.key)
        choices = self.choices
        if choices is not None:
            if not isinstance(value, str) or value not in choices:
                raise ValueError(f"{self.key} must be one of {', '.join(choices)}")
            return self.kind(value)
        if self.kind is bool and not isinstance(value, bool):
            raise ValueError(f"{self.key} must be a bool, not {type(value).__name__}")
        if self.kind is int:
            if isinstance(value, bool) or not isinstance(value, int):
                raise ValueError(f"{self.key} must be an int, not {type(value).__name__}")
            if value < 1:
                raise ValueError(f"{self.key} must be at least 1")
            return value
        if self.kind is str and not isinstance(value, str):
            raise ValueError(f"{self.key} must be a str, not {type(value).__name__}")
        return value


SETTINGS: Tuple[Setting, ...] = (
    Setting(
        "style",
        "style",
        Style,
        "'pep8' (default) aligns at their anchors the dict keys, table rows and trailing "
        "comments that read as a table (three lines or more, brackets aligned whole, "
        "only gaps that hold a space, no one-column steps, no call statements, small "
        "gaps) and leaves the rest, and blocks already aligned by hand, as written; "
        "'sections' aligns every run of two lines or more of one kind; 'grid' gives "
        "every token of an aligned line a column of its own and spaces the line anew",
        Style.PEP8,
    ),
    Setting(
        "align",
        "align",
        AlignKind,
        "the kinds of anchor to align, comma-separated: assign, annotation, key, "
        "row, comment, parameter (default: key, row, comment in pep8, all in sections)",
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
        "statement's last line; 'module': fence lines '#             fmt: off' / "
        "'#             fmt: on', "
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
        "verify",
        "verify",
        Verify,
        "how a changed file is proven the same program: 'tokens' (default) compares "
        "Python's tokens, and the syntax trees when the tokens cannot decide; 'tree' "
        "compares the syntax trees as well",
        Verify.TOKENS,
    ),
    Setting(
        "target_version",
        "target-version",
        TargetVersion,
        "the oldest Python version the code runs on (py38 to py314): the result must be "
        "the same program under the lexical rules of each from there to 3.14; default: "
        "from requires-python in pyproject.toml, else the running interpreter's",
    ),
    Setting(
        "line_length",
        "line-length",
        int,
        "no line is padded past this many columns (default: line-length in "
        "[tool.zorbel] of pyproject.toml, else that of [tool.black] or [tool.ruff] "
        "there, else 88)",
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
    Setting(
        "inlay_hints",
        "inlay-hints",
        bool,
        "zorbel server: show the alignment in the editor as inlay hints, without "
        "changing the file (default: on where the editor can show them)",
        command_line=False,
    ),
)

SETTINGS_BY_KEY = {setting.key: setting for setting in SETTINGS}
SETTINGS_BY_NAME = {setting.name: setting for setting in SETTINGS}
