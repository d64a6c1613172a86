"""The three fence states: `--fences` protects, `--no-fences` removes
zorbel's own protection, neither keeps what a file has and adds none."""
from __future__ import annotations

import re
from pathlib import Path

import pytest

import zorbel
from cli_helpers import run_zorbel
from test_formatter_fences import _stdlib_sample, formatter

PROTECTED = (
    "COLORS = {\n"
    '    "red":       (255, 0, 0),\n'
    '    "green":     (0, 255, 0),\n'
    '    "dark_blue": (0, 0, 139),\n'
    "}  # zorbel  # fmt: skip\n"
    "# fmt: off\n"
    "# zorbel: aligned\n"
    "width     = 640  # pixels\n"
    "height    = 480  # pixels\n"
    "max_depth = 16   # levels\n"
    "# fmt: on\n"
    "kept = 1  # fmt: skip\n"
)
# The assignments of the text line up only when asked for.
ALIGN = ["assign", "key", "row", "comment"]
UNPROTECTED = re.sub(r"  # zorbel  # fmt: skip|# fmt: o[nf]+\n|# zorbel: aligned\n", "", PROTECTED)


@pytest.mark.parametrize(
    "fences, expected",
    [
        pytest.param(True, PROTECTED, id="fences"),
        pytest.param(None, PROTECTED, id="neither"),
        pytest.param(False, UNPROTECTED, id="no-fences"),
    ],
)
def test_each_state_on_a_protected_text(fences, expected):
    assert zorbel.align(PROTECTED, fences=fences, align=ALIGN) == expected


def test_neither_state_adds_no_protection():
    assert zorbel.align(UNPROTECTED, align=ALIGN) == UNPROTECTED


def _own_lines(text: str):
    return [
        line for line in text.splitlines()
        if line.endswith("# zorbel  # fmt: skip") or line.strip() in ("# fmt: off", "# zorbel: aligned", "# fmt: on")
    ]


@pytest.mark.parametrize("tool", ["black", "ruff"])
def test_a_plain_run_on_a_protected_tree_removes_nothing(tmp_path, tool):
    root = tmp_path / "tree"
    root.mkdir()
    for index, (source, text) in enumerate(_stdlib_sample()[:40]):
        (root / f"m{index:02d}_{Path(source).name}").write_text(text)
    formatter(tool, root)
    kinds = ("--align", ",".join(ALIGN))
    assert run_zorbel(*kinds, "--fences", "-q", "tree", cwd=tmp_path).returncode == 0
    protected = {p: p.read_text() for p in root.glob("*.py")}
    assert sum(len(_own_lines(t)) for t in protected.values()) > 20

    assert run_zorbel(*kinds, "-q", "tree", cwd=tmp_path).returncode == 0
    for path, text in protected.items():
        assert _own_lines(path.read_text()) == _own_lines(text), path.name
    # The formatter still keeps every protected statement, and --fences finds
    # nothing of its own to take back.
    assert run_zorbel(*kinds, "--fences", "-q", "tree", cwd=tmp_path).returncode == 0
    for path, text in protected.items():
        assert _own_lines(path.read_text()) == _own_lines(text), path.name

    assert run_zorbel(*kinds, "--no-fences", "-q", "tree", cwd=tmp_path).returncode == 0
    assert not any(_own_lines(p.read_text()) for p in root.glob("*.py"))


# A run that skip marks protect, which fence lines cannot: `from` before it
# and a call after it leave no statement boundary a pair of lines may take.
MARKED_RUN = (
    "def encodestring(s):\n"
    "    from io import BytesIO\n"
    "    infp = BytesIO(s)\n"
    "    outfp = BytesIO()\n"
    "    encode(infp, outfp)\n"
)

# A comment column that zorbel writes in a protected block: a state that
# aligns more of the block (the annotation, with fence_min_lines 1 or
# without fences) widens the column, and the last line no longer joins it
# (its comment would pass the line length): it stands with two spaces
# before its comment, as on a first run, not at the old column.
COMMENT_COLUMN = (
    "def __init__(self, line):\n"
    '    self.type = ""  # what type (deb, deb-src)\n'
    "    self.architectures: List[str] = []  # architectures\n"
    "    self.trusted: Optional[bool] = None  # Trusted\n"
    '    self.dist = ""  # distribution (dapper, edgy, etc)\n'
    "    self.comps: List[str] = []  # list of available componetns (may empty)\n"
)

# A block after a string of several lines and a blank line (cgitb.html):
# skip marks leave it as written (the string's unindented last line reads as
# a header above a blank line, where a marked first statement loses that
# blank line to ruff, and no pair goes there either); a pair that Black's
# spelling put there goes, and so does its padding.
AFTER_A_STRING = (
    "def html(einfo, context=5):\n"
    "    head = f'''\n"
    "<p>A problem occurred in a Python script.</p>'''\n"
    "\n"
    "    indent = '<tt>' + small('&nbsp;' * 5) + '&nbsp;</tt>'\n"
    "    frames = []\n"
    "    records = inspect.getinnerframes(etb, context)\n"
    "    for frame, file, lnum, func, lines, index in records:\n"
    "        pass\n"
)

# Comments that their author lined up, next to blocks that zorbel protects:
# the column is theirs where it goes on into a line that closes a bracket,
# into lines of another indentation, or through a whole table.
HAND_COMMENTS_CLOSING_A_BRACKET = (
    "def test_init(self):\n"
    "    expected = [\n"
    "        'default',                        # PyConfig.dev_mode=1\n"
    "        'ignore:::env1',                  # PYTHONWARNINGS env var\n"
    "        'ignore:::PyConfig_BeforeRead',   # PyConfig.warnoptions\n"
    "        'ignore:::PyConfig_AfterRead']    # PyWideStringList_Append()\n"
    "    config = {'a': 1, 'bb': 2}\n"
)
HAND_COMMENTS_ACROSS_INDENTATION = (
    "def no_pop_tops():      # 0\n"
    "    x = 1               # 1\n"
    "    for a in range(2):  # 2\n"
    "        if a:           # 3\n"
    "            x = 1       # 4\n"
    "        else:           # 5\n"
    "            x = 1       # 6\n"
)
HAND_COMMENTS_IN_A_TABLE = (
    "benchmarks = [\n"
    "    # test common prefix\n"
    "    ('Python|Perl', 'Perl'),    # Alternation\n"
    "    ('(Python|Perl)', 'Perl'),  # Grouped alternation\n"
    "\n"
    "    ('Python|Perl|Tcl', 'Perl'),        # Alternation\n"
    "    ('(Python|Perl|Tcl)', 'Perl'),      # Grouped alternation\n"
    "]\n"
)

# Rows whose cells hold characters of several bytes: zorbel's columns are
# display columns, and so are the columns its padding is found by.
WIDE_CHARACTER_ROWS = (
    "def test_unencodablereplacement(self):\n"
    "    for enc, input, repl in (\n"
    '            ("ascii", "[\u00a4]", "\u00bd"),\n'
    '            ("iso-8859-1", "[\u20ac]", "\u0153"),\n'
    '            ("iso-8859-15", "[\u00a4]", "\u00bd"),\n'
    '            ("utf-8", "[\\udc80]", "\\udcff"),\n'
    '            ("utf-16", "[\\udc80]", "\\udcff"),\n'
    "    ):\n"
    "        pass\n"
)

SWITCHED = [
    pytest.param(MARKED_RUN, "pep8", id="marked-run"),
    pytest.param(WIDE_CHARACTER_ROWS, "pep8", id="wide-character-rows"),
    pytest.param(COMMENT_COLUMN, "sections", id="comment-column"),
    pytest.param(AFTER_A_STRING, "sections", id="after-a-string"),
    pytest.param(HAND_COMMENTS_CLOSING_A_BRACKET, "sections", id="hand-comments-closing-a-bracket"),
    pytest.param(HAND_COMMENTS_ACROSS_INDENTATION, "sections", id="hand-comments-across-indentation"),
    pytest.param(HAND_COMMENTS_IN_A_TABLE, "sections", id="hand-comments-in-a-table"),
]

# Protection states: fences on in each spelling (at least one or two
# padded lines to protect a block), and off.
ON = [dict(fences=True, fence_style=style, fence_min_lines=lines)
      for style in ("skip", "module", "black") for lines in (1, 2)]
LAST = [dict(fences=True, fence_style=style, fence_min_lines=1)
        for style in ("skip", "module", "black")] + [dict(fences=False)]


@pytest.mark.parametrize("text, style", SWITCHED)
def test_a_switch_of_protection_ends_where_the_last_state_alone_would(text, style):
    for first in ON:
        protected = zorbel.align(text, style=style, **first)
        for last in LAST:
            assert zorbel.align(protected, style=style, **last) == zorbel.align(
                text, style=style, **last), (first, last)


@pytest.mark.parametrize(
    "text, first, padded, last, alone",
    [
        pytest.param(COMMENT_COLUMN, dict(fences=True, fence_style="module", fence_min_lines=2),
                     "self.comps: List[str] = []           # list", dict(fences=False),
                     "self.comps: List[str] = []  # list", id="comment-column"),
        pytest.param(AFTER_A_STRING, dict(fences=True, fence_style="black", fence_min_lines=1),
                     "indent  = ", dict(fences=True, fence_style="skip", fence_min_lines=1),
                     "indent = ", id="after-a-string"),
    ],
)
def test_the_switched_cases_hold_padding_the_last_state_would_not_write(text, first, padded, last, alone):
    assert padded in zorbel.align(text, style="sections", **first)
    assert alone in zorbel.align(text, style="sections", **last)


@pytest.mark.parametrize("style", ["pep8", "sections"])
def test_a_switch_of_protection_over_the_standard_library(style):
    sample = _stdlib_sample()[::4]
    for source, text in sample:
        alone = [zorbel.align(text, style=style, **last) for last in LAST]
        for first in ON:
            protected = zorbel.align(text, style=style, **first)
            for last, expected in zip(LAST, alone):
                assert zorbel.align(protected, style=style, **last) == expected, (source, first, last)


# The grid style's fence lines carry no mark of zorbel's that it reads back
# (it keeps the fences a file has, and refuses to take them off), so a
# switch ends where the last state alone would only within one spelling;
# skip marks fall back to the module's fence lines there.
GRID_SPELLINGS = [("module", "module"), ("skip", "module"), ("module", "skip"), ("black", "black")]


def test_a_switch_within_one_spelling_of_the_grid_style_over_the_standard_library():
    for source, text in _stdlib_sample()[::8]:
        for first, last in GRID_SPELLINGS:
            protected = zorbel.align(text, style="grid", fences=True, fence_style=first)
            assert zorbel.align(protected, style="grid", fences=True, fence_style=last) == zorbel.align(
                text, style="grid", fences=True, fence_style=last), (source, first, last)
