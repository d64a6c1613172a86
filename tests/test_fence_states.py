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

# Protection states: fences on in each spelling (at least one or two
# padded lines to protect a block), and off.
ON = [dict(fences=True, fence_style=style, fence_min_lines=lines)
      for style in ("skip", "module", "black") for lines in (1, 2)]
LAST = [dict(fences=True, fence_style=style, fence_min_lines=1)
        for style in ("skip", "module", "black")] + [dict(fences=False)]


@pytest.mark.parametrize("last", LAST, ids=repr)
@pytest.mark.parametrize("first", ON, ids=repr)
def test_a_switch_of_protection_ends_where_the_last_state_alone_would(first, last):
    assert zorbel.align(zorbel.align(MARKED_RUN, **first), **last) == zorbel.align(
        MARKED_RUN, **last)


def test_a_switch_of_protection_over_the_standard_library():
    sample = _stdlib_sample()[::4]
    for source, text in sample:
        alone = [zorbel.align(text, **last) for last in LAST]
        for first in ON:
            protected = zorbel.align(text, **first)
            for last, expected in zip(LAST, alone):
                assert zorbel.align(protected, **last) == expected, (source, first, last)


# A comment column that zorbel wrote in a protected region cannot be told
# from one a person lined up: when the protection goes and the last line no
# longer joins its block (its comment would pass the line length), it keeps
# the column.
COMMENT_COLUMN = (
    "def __init__(self, line):\n"
    '    self.type = ""  # what type (deb, deb-src)\n'
    "    self.architectures: List[str] = []  # architectures\n"
    "    self.trusted: Optional[bool] = None  # Trusted\n"
    '    self.dist = ""  # distribution (dapper, edgy, etc)\n'
    "    self.comps: List[str] = []  # list of available componetns (may empty)\n"
)


@pytest.mark.xfail(strict=True, reason="a comment column of zorbel's reads as the file's own")
def test_a_comment_column_of_a_protected_region_after_the_protection_goes():
    protected = zorbel.align(COMMENT_COLUMN, fences=True, style="sections")
    assert zorbel.align(protected, fences=False, style="sections") == zorbel.align(
        COMMENT_COLUMN, fences=False, style="sections")
