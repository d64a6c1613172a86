"""The default style aligns tables, not steps: hand-aligned code in the
standard library stays as its author aligned it, the sections style keeps
aligning every section, and the anchor kinds are the user's choice."""
from __future__ import annotations

import re
import stat
from pathlib import Path

import pytest

import zorbel
from cli_helpers import run_zorbel

# One line or block per anchor kind, each a table that the default style
# aligns; the kind that is asked for alone aligns its own lines only.
KIND_SOURCE = '''\
RED = 1
GREENISH = 2
BLUE = 3
x: int
long_name: str
yy: float
MAP = {
    "a": 1,
    "bbb": 2,
    "cc": 3,
}
ROWS = [
    ("a", 1),
    ("bbb", 22),
    ("cc", 333),
]
first()  # one
second_call()  # two


def f(
    a: int,
    bbb: str,
    cc: float,
):
    pass
'''

KIND_LINES = {
    "assign": ["RED      = 1", "GREENISH = 2", "BLUE     = 3"],
    "annotation": ["x:         int", "long_name: str", "yy:        float"],
    "key": ['    "a":   1,', '    "bbb": 2,', '    "cc":  3,'],
    "row": ['    ("a",   1),', '    ("bbb", 22),', '    ("cc",  333),'],
    "comment": ["first()        # one", "second_call()  # two"],
    "parameter": ["    a:   int,", "    bbb: str,", "    cc:  float,"],
}


def changed_lines(source: str, result: str) -> list:
    return [b for a, b in zip(source.splitlines(), result.splitlines()) if a != b]


def expected_changes(*kinds: str) -> list:
    """The lines of those kinds that aligning changes (the widest stay)."""
    lines = KIND_SOURCE.splitlines()
    return [line for kind in kinds for line in KIND_LINES[kind] if line not in lines]


@pytest.mark.parametrize("kind", sorted(KIND_LINES))
def test_each_kind_alone_aligns_its_own_lines(kind):
    result = zorbel.align(KIND_SOURCE, align=[kind])
    assert changed_lines(KIND_SOURCE, result) == expected_changes(kind)


@pytest.mark.parametrize("style", ["pep8", "sections"])
def test_no_kind_changes_nothing(style):
    assert zorbel.align(KIND_SOURCE, style=style, align=[]) == KIND_SOURCE


def test_the_default_is_keys_rows_and_comments():
    expected = expected_changes("key", "row", "comment")
    assert changed_lines(KIND_SOURCE, zorbel.align(KIND_SOURCE)) == expected
    everything = zorbel.align(KIND_SOURCE, align=list(KIND_LINES))
    assert changed_lines(KIND_SOURCE, everything) == expected_changes(*KIND_LINES)


BODY_DICT = """\
{header}
    x = 1
    return {{
        "type": "http.request",
        "body": chunk,
        "more_body": not consumed,
    }}
"""


@pytest.mark.parametrize("header, aligned", [
    ("def f(self):", False),
    ("async def f(self):", False),
    ("async  def f(self):", False),
    ("async\tdef f(self):", False),
    ("class C:\n  async def f(self):", False),
    ("if True:", True),
    ("with lock:", True),
])
def test_dicts_built_in_a_function_body_stay_as_written(header, aligned):
    source = BODY_DICT.format(header=header)
    if header.startswith("class"):
        source = source.replace("\n    ", "\n      ")
    result = zorbel.align(source)
    assert ('"type":      "http.request"' in result) is aligned, result
    assert zorbel.align(source, align=["key"], style="sections") != source


@pytest.mark.parametrize("bad", [["assign", "equals"], "assign,equals", [1], 3])
def test_unknown_kinds_are_refused_naming_the_known_ones(bad):
    with pytest.raises(ValueError) as exc:
        zorbel.align(KIND_SOURCE, align=bad)
    assert "assign, annotation, key, row, comment, parameter" in str(exc.value)


def test_the_command_line_and_pyproject_choose_kinds(tmp_path):
    path = tmp_path / "m.py"
    path.write_text(KIND_SOURCE)
    done = run_zorbel("--diff", "--align", "assign,comment", path, cwd=tmp_path)
    added = [line[1:] for line in done.stdout.decode().splitlines()
             if line.startswith("+") and not line.startswith("+++")]
    assert added == expected_changes("assign", "comment")

    (tmp_path / "pyproject.toml").write_text('[tool.zorbel]\nalign = ["key"]\n')
    done = run_zorbel("--diff", path, cwd=tmp_path)
    added = [line[1:] for line in done.stdout.decode().splitlines()
             if line.startswith("+") and not line.startswith("+++")]
    assert added == expected_changes("key")

    done = run_zorbel("--align", "assign,columns", path, cwd=tmp_path)
    assert done.returncode == 2
    assert b"columns" in done.stderr and b"annotation" in done.stderr
    (tmp_path / "pyproject.toml").write_text('[tool.zorbel]\nalign = ["widths"]\n')
    done = run_zorbel("--check", path, cwd=tmp_path)
    assert done.returncode == 2 and b"widths" in done.stderr


def test_the_stat_module_table_comes_through_intact():
    source = Path(stat.__file__).read_text(encoding="utf-8")
    result = zorbel.align(source)
    table = re.compile(r"^_filemode_table = \(\n.*?^\)\n", re.S | re.M)
    assert table.search(source) is not None
    assert table.search(result).group(0) == table.search(source).group(0)
    assert zorbel.align(result) == result


def test_hand_aligned_blocks_of_the_standard_library_stay(stdlib_sources):
    """Lines whose tokens stand in a column after a gap of two spaces or more,
    shared with a neighbouring line, are almost never changed."""
    import io
    import tokenize

    def hand_aligned(text):
        starts, padded = {}, {}
        previous = None
        for tok in tokenize.generate_tokens(io.StringIO(text).readline):
            starts.setdefault(tok.start[0], set()).add(tok.start[1])
            if tok.type in (tokenize.NL, tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT):
                previous = None
                continue
            if previous is not None and previous.end[0] == tok.start[0] \
                    and tok.start[1] - previous.end[1] >= 2:
                padded.setdefault(tok.start[0], set()).add(tok.start[1])
            previous = tok
        lines = set()
        for number, columns in padded.items():
            for other in (number - 1, number + 1):
                if columns & starts.get(other, set()):
                    lines.update((number, other))
        return lines

    total = changed = 0
    for path, source in stdlib_sources:
        try:
            lines = hand_aligned(source)
        except (tokenize.TokenError, IndentationError, SyntaxError):
            continue
        result = zorbel.align(source)
        before, after = source.splitlines(), result.splitlines()
        if len(before) != len(after):
            continue
        total += len(lines)
        changed += sum(1 for n in lines if n <= len(before) and before[n - 1] != after[n - 1])
    assert total > 1000
    assert changed <= total * 0.005, (changed, total)


STEPS = '''\
def test_session():
    headers = {"a": "b"}
    r = requests.Request("GET", url, headers=headers)
    cid = CaseInsensitiveDict()
    self.assertIn(a, b)
    self.assertIn(long_name, b)
    self.assertIn(c, d)
'''


def test_sections_style_aligns_what_pep8_leaves():
    assert zorbel.align(STEPS) == STEPS
    assert zorbel.align(STEPS, style="sections") != STEPS


def touching_pairs(line: str) -> list:
    """For each non-space character, whether the next one follows it with no
    space between."""
    chars = [c for c in line if c != " "]
    touching, seen = [], None
    for c in line:
        if c == " ":
            seen = False
            continue
        if seen is not None:
            touching.append(seen)
        seen = True
    return list(zip(chars, touching))


def test_no_space_is_inserted_where_none_stands_in_the_standard_library(stdlib_sources):
    """Every change the default makes only widens gaps that hold a space: two
    characters that touch as written touch in the result."""
    checked = 0
    for path, source in stdlib_sources:
        result = zorbel.align(source)
        for before, after in zip(source.splitlines(), result.splitlines()):
            if before == after:
                continue
            checked += 1
            assert before.replace(" ", "") == after.replace(" ", ""), (path, before)
            pairs = zip(touching_pairs(before), touching_pairs(after))
            assert all(not was or now for (_, was), (_, now) in pairs), (path, before, after)
    assert checked > 100


@pytest.mark.parametrize("module, first_line", [
    ("tkinter/constants.py", "N='n'"),
    ("locale.py", "windows_locale = {"),
])
def test_tables_with_a_gap_that_holds_no_space_stay_as_written(module, first_line):
    import sysconfig

    path = Path(sysconfig.get_paths()["stdlib"]) / module
    source = path.read_text(encoding="utf-8")
    start = source.index(first_line)
    block = source[start:source.index("\n\n", start)]
    assert block in zorbel.align(source)
