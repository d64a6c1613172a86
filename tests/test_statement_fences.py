"""Fences in the pep8 style: around whole statements, only where alignment
padded something, one-line compound statements, and zorbel's own regions
aligned again on every run while other fenced regions stay untouched."""
from __future__ import annotations

import ast
import textwrap

import pytest

import _zorbel
from safe_corpus import ast_dump
from cli_helpers import align_sections, core_align_sections, run_sections

OFF = "#             fmt: off"
ON = "#             fmt: on"


def align(text: str, **kwargs) -> str:
    return core_align_sections(textwrap.dedent(text), **kwargs)


def dedent(text: str) -> str:
    return textwrap.dedent(text)


# (source, output with fences); every output is also checked to be stable.
PLACEMENTS = {
    "statements": (
        """\
        host = "localhost"
        port_name = "http"
        """,
        f"""\
        {OFF}
        host      = "localhost"
        port_name = "http"
        {ON}
        """,
    ),
    "dict entries: around the statement": (
        """\
        CONFIG = {
            "host": "localhost",
            "port_name": "http",
        }
        """,
        f"""\
        {OFF}
        CONFIG = {{
            "host":      "localhost",
            "port_name": "http",
        }}
        {ON}
        """,
    ),
    "call arguments, last statement of a block": (
        """\
        def f():
            return dict(
                a=1,  # one
                bbb=22,  # two
            )
        x = 1
        """,
        f"""\
        def f():
            {OFF}
            return dict(
                a=1,     # one
                bbb=22,  # two
            )
            {ON}
        x = 1
        """,
    ),
    "def parameters: fence ends before the body": (
        """\
        def connect(
            host: str = "localhost",
            port_name: str = "http",
        ):
            return host
        """,
        f"""\
        {OFF}
        def connect(
            host:      str = "localhost",
            port_name: str = "http",
        ):
        {ON}
            return host
        """,
    ),
    "decorated def: from the first decorator": (
        """\
        class A:
            @staticmethod
            # a note
            @cache(size=1)
            def f(
                a: int = 1,
                bbbbb: str = "",
            ):
                return a
        """,
        f"""\
        class A:
            {OFF}
            @staticmethod
            # a note
            @cache(size=1)
            def f(
                a:     int = 1,
                bbbbb: str = "",
            ):
            {ON}
                return a
        """,
    ),
    "two groups in one statement: one pair": (
        """\
        T = dict(
            first={
                "a": 1,
                "bbb": 2,
            },
            second=[
                ("x", 10),
                ("yyyy", 2),
            ],
        )
        """,
        f"""\
        {OFF}
        T = dict(
            first={{
                "a":   1,
                "bbb": 2,
            }},
            second=[
                ("x",    10),
                ("yyyy", 2),
            ],
        )
        {ON}
        """,
    ),
    "nothing padded: no fences": (
        """\
        import a
        import bb
        x = [
            1,
            2,
        ]
        """,
        """\
        import a
        import bb
        x = [
            1,
            2,
        ]
        """,
    ),
    "a clause header: nothing protects it, left as it is": (
        """\
        if x:
            pass
        elif y in {
            "a": 1,
            "bbbb": 22,
        }:
            pass
        """,
        """\
        if x:
            pass
        elif y in {
            "a": 1,
            "bbbb": 22,
        }:
            pass
        """,
    ),
    "right after an import: a fence there makes formatters add a blank line": (
        """\
        import string
        from random import SystemRandom as _SystemRandom
        from collections import namedtuple as _namedtuple
        """,
        """\
        import string
        from random import SystemRandom as _SystemRandom
        from collections import namedtuple as _namedtuple
        """,
    ),
    "someone else's fence inside the statement: left as it is": (
        """\
        CONFIG = {
            # fmt: off
            "a"  :  1,
            # fmt: on
            "host": "localhost",
            "port_name": "http",
        }
        """,
        """\
        CONFIG = {
            # fmt: off
            "a"  :  1,
            # fmt: on
            "host": "localhost",
            "port_name": "http",
        }
        """,
    ),
    # ruff drops blank lines between a header and a comment: a fence there
    # would not survive it, so the block is left as it is.
    "first statements of a block after a blank line: not aligned": (
        """\
        def connect(
            host,
        ):

            host_name = host
            port_number = 80
            return host_name, port_number
        """,
        """\
        def connect(
            host,
        ):

            host_name = host
            port_number = 80
            return host_name, port_number
        """,
    ),
    "statements after the first one of a block: fenced": (
        """\
        def connect(
            host,
        ):

            check(host)
            host_name = host
            port_number = 80
        """,
        f"""\
        def connect(
            host,
        ):

            check(host)
            {OFF}
            host_name   = host
            port_number = 80
            {ON}
        """,
    ),
}


@pytest.mark.parametrize("source, expected", PLACEMENTS.values(), ids=PLACEMENTS.keys())
def test_fences_go_around_whole_statements(source, expected):
    result = align(source, fences=True)
    assert result == dedent(expected)
    assert core_align_sections(result, fences=True) == result
    assert ast_dump(result) == ast_dump(dedent(source))


def test_a_clause_header_is_aligned_without_fences():
    source = 'if x:\n    pass\nelif y in {\n    "a": 1,\n    "bbbb": 22,\n}:\n    pass\n'
    assert '    "a":    1,\n' in align(source)


@pytest.mark.parametrize(
    "line, fenced",
    [
        ("if x: return y", True),
        ("while x: x -= 1", True),
        ("for k in d: print(k)", True),
        ("with f: pass", True),
        ("class A: pass", True),
        ("class A(B): x: int = 1", True),
        ("def f(x: int) -> None: pass", True),
        ("async def f(): return 1", True),
        ("if f(lambda a: a): pass", True),
        ("if g(d[1:]): pass", True),
        ("while chunk := f.read(10): use(chunk)", True),
        ("if x := f(): y = lambda: x", True),
        ("def f(x: int) -> None:", False),
        ("for k in d[1:]:", False),
        ("while chunk := f.read(10):", False),
        ("if x := f():", False),
        ("with (a := f()) as b:", False),
        ("if x:  # a comment", False),
        ("x = lambda: 0", False),
        ("print(a if b else c)", False),
        ("case = {1: 2}", False),
    ],
)
def test_one_line_compound_statements(line, fenced):
    header_only = line.endswith(":") or line.endswith("comment")
    source = f"{line}\n" + ("    pass\n" if header_only else "")
    expected = f"{OFF}\n{line}\n{ON}\n" if fenced else source
    assert core_align_sections(source, fences=True) == expected
    assert core_align_sections(source) == source


@pytest.mark.parametrize(
    "source, expected",
    [
        (
            "class A:\n    @property\n    def name(self): return self._name\n",
            f"class A:\n    {OFF}\n    @property\n    def name(self): return self._name\n    {ON}\n",
        ),
        (
            "try: import json\nexcept ImportError: json = None\n",
            f"{OFF}\ntry: import json\nexcept ImportError: json = None\n{ON}\n",
        ),
        (
            "if x: y = 1\nelse:\n    y = 2\n",
            f"{OFF}\nif x: y = 1\n{ON}\nelse:\n    y = 2\n",
        ),
        (
            # a clause one-liner after a block: a fence before it is not honoured
            "if x:\n    y = 1\nelse: y = 2\n",
            "if x:\n    y = 1\nelse: y = 2\n",
        ),
    ],
    ids=["decorated", "try-except pair", "followed by a block clause", "clause after a block"],
)
def test_one_liner_fences_and_their_clauses(source, expected):
    assert core_align_sections(source, fences=True) == expected
    assert core_align_sections(expected, fences=True) == expected


ALIGNED_DICT = f"""\
def f():
    {OFF}
    return {{
        "a":    1,
        "bbbb": 2,
    }}
    {ON}
"""


@pytest.mark.parametrize(
    "edited, expected",
    [
        pytest.param(
            ALIGNED_DICT.replace('"bbbb": 2,\n', '"bbbb": 2,\n        "longer_key": 3,\n'),
            f"""\
def f():
    {OFF}
    return {{
        "a":          1,
        "bbbb":       2,
        "longer_key": 3,
    }}
    {ON}
""",
            id="a longer line added",
        ),
        pytest.param(
            ALIGNED_DICT.replace('        "bbbb": 2,\n', '        "bb": 2,\n'),
            f"""\
def f():
    {OFF}
    return {{
        "a":  1,
        "bb": 2,
    }}
    {ON}
""",
            id="the longest line shortened",
        ),
        pytest.param(
            ALIGNED_DICT.replace('        "a":    1,\n', ""),
            'def f():\n    return {\n        "bbbb": 2,\n    }\n',
            id="a line removed: nothing left to align, no fences",
        ),
    ],
)
def test_zorbels_own_region_is_aligned_again(edited, expected):
    assert core_align_sections(edited, fences=True) == expected
    black = core_align_sections(edited, fences=True, fence_style="black")
    assert black == expected.replace(OFF, "# fmt: off\n    # zorbel: aligned").replace(ON, "# fmt: on")
    assert core_align_sections(black, fences=True) == expected


@pytest.mark.parametrize(
    "region",
    [
        "# fmt: off\nx = 1\nlong_name   =   22\n# fmt: on\n",
        "# fmt:off\nx = 1\nlong_name   =   22\n# fmt:on\n",
        "# fmt: off\n# my own table\nx = 1\nlong_name   =   22\n# fmt: on\n",
        "#  fmt: off\nx = 1\nlong_name   =   22\n#  fmt: on\n",
    ],
)
@pytest.mark.parametrize("fences", [True, False])
@pytest.mark.parametrize("fence_style", ["module", "black"])
def test_someone_elses_region_is_never_touched(region, fences, fence_style):
    source = f"a = 1\n{region}b = 2\n"
    assert core_align_sections(source, fences=fences, fence_style=fence_style) == source


def test_without_fences_zorbels_own_fences_go_and_no_line_is_added():
    fenced = core_align_sections(ALIGNED_DICT, fences=True, fence_style="black")
    for text in (ALIGNED_DICT, fenced):
        result = core_align_sections(text)
        assert OFF not in result and "fmt:" not in result and "zorbel" not in result
        assert result == 'def f():\n    return {\n        "a":    1,\n        "bbbb": 2,\n    }\n'


def test_switching_the_fence_spelling_respells_zorbels_own_fences():
    black = core_align_sections(ALIGNED_DICT, fences=True, fence_style="black")
    assert "    # fmt: off\n    # zorbel: aligned\n    return {\n" in black
    assert core_align_sections(black, fences=True, fence_style="module") == ALIGNED_DICT


def test_grid_keeps_the_module_fences():
    source = "if x: return y\n"
    assert _zorbel.align(source, style="grid") == f"{OFF}\nif x: return y\n{ON}\n"
    spelled = _zorbel.align(source, style="grid", fence_style="black")
    assert spelled == "# fmt: off\n# zorbel: aligned\nif x: return y\n# fmt: on\n"


def test_many_fenced_groups_in_one_text():
    # The fences are written as the core writes each block: no pass over the
    # whole result afterwards, whatever the number of blocks.
    # (A statement between the blocks keeps their fences apart.)
    block = "a = 1\nbbb = 2\nprint()\n"
    result = core_align_sections(block * 5000, fences=True, fence_style="black")
    assert result.count("# zorbel: aligned\n") == 5000
    assert result.count("a   = 1\n") == 5000


def _respelled(text: str) -> str:
    """zorbel's module fences of `text` in the black spelling."""
    lines = []
    for line in text.split("\n"):
        indent = line[: len(line) - len(line.lstrip(" \t"))]
        if line.strip() == OFF:
            lines += [f"{indent}# fmt: off", f"{indent}# zorbel: aligned"]
        elif line.strip() == ON:
            lines.append(f"{indent}# fmt: on")
        else:
            lines.append(line)
    return "\n".join(lines)


def test_standard_library_black_spelling_is_the_module_spelling_respelled(stdlib_sources):
    # The tree and the stability of the module spelling are checked over the
    # corpus with the other style tests; the black spelling must place the
    # same fences and settle just the same.
    changed = 0
    for path, text in stdlib_sources:
        once = core_align_sections(text, fences=True)
        black = core_align_sections(text, fences=True, fence_style="black")
        assert black == _respelled(once), path
        if black != text:
            changed += 1
            assert core_align_sections(black, fences=True, fence_style="black") == black, path
    assert changed > 100


def test_standard_library_without_fences_adds_no_line(stdlib_sources):
    for path, text in stdlib_sources:
        result = core_align_sections(text)
        assert result.count("\n") == text.count("\n") + (not text.endswith("\n") and text != ""), path


# -- fences nested badly: only zorbel's own fence lines may go -----------------

_OWN_FENCE_LINES = {OFF, ON, "# zorbel: aligned"}


def _users_fence_lines(text: str):
    """The fence comment lines of `text` that zorbel did not write, counted."""
    import collections

    lines = [line.strip() for line in text.splitlines()]
    kept = collections.Counter()
    for index, line in enumerate(lines):
        if "fmt:" not in line or line in _OWN_FENCE_LINES:
            continue
        marked = index + 1 < len(lines) and lines[index + 1] == "# zorbel: aligned"
        if line == "# fmt: off" and marked:
            continue
        kept[line] += 1
    return kept


@pytest.mark.parametrize(
    "source",
    [
        pytest.param(f"{OFF}\nx = 1\n# fmt: off\nyyy = 2\n{ON}\nz = 3\n# fmt: on\n",
                     id="the user's region opens inside zorbel's"),
        pytest.param(f"{OFF}\nx = 1\nyyy = 2\n# fmt: on\nz = 3\n",
                     id="zorbel's region closed by the user's spelling"),
        pytest.param(f"{OFF}\nx = 1\n# fmt: off\nyyy = 2\n# fmt: on\nz = 3\n{ON}\n",
                     id="the user's region inside zorbel's"),
        pytest.param("# fmt: off\n# zorbel: aligned\nx = 1\n# fmt: off\nyyy = 2\n"
                     "# fmt: on\nz = 3\n# fmt: on\n", id="inside zorbel's black-spelled region"),
        pytest.param(f"x = 1\nyyy = 2\n{ON}\n# fmt: on\n", id="closing lines without an opening"),
        pytest.param(f"def f():\n    {OFF}\n    a = 1\n# fmt: off\n    bbb = 2\n    {ON}\n"
                     "    c = 3\n# fmt: on\n", id="indented"),
    ],
)
@pytest.mark.parametrize("fences", [True, False])
@pytest.mark.parametrize("fence_style", ["module", "black"])
def test_a_users_fence_line_is_never_removed(source, fences, fence_style):
    result = core_align_sections(source, fences=fences, fence_style=fence_style)
    users = _users_fence_lines(source)
    found = _users_fence_lines(result)
    assert all(found[line] >= count for line, count in users.items()), result
    assert ast.dump(ast.parse(result)) == ast.dump(ast.parse(source))
    assert core_align_sections(result, fences=fences, fence_style=fence_style) == result


# -- a last line without a line break --------------------------------------------


@pytest.mark.parametrize(
    "source",
    [
        "a = 1\nbbb = 2",
        "a = 1\r\nbbb = 2",
        "a = 1\rbbb = 2",
        "def f():\n    a = 1\n    bbb = 2",
        "if x: y = 1",
        "x = {\n    'a': 1,\n    'bbb': 2,\n}",
        "import os\n\na = 1\nbbb = 2",
    ],
)
@pytest.mark.parametrize("fence_style", ["module", "black"])
def test_a_fence_after_a_last_line_without_a_break_is_stable(source, fence_style):
    once = core_align_sections(source, fences=True, fence_style=fence_style)
    assert "fmt: on" in once
    assert once.endswith(("\n", "\r")), repr(once)  # the fence line is ended
    assert core_align_sections(once, fences=True, fence_style=fence_style) == once


def test_standard_library_without_final_line_breaks_is_stable_with_fences(stdlib_sources):
    """Every file, its final line breaks taken away."""
    for path, text in stdlib_sources[::10]:
        source = text.rstrip("\r\n")
        once = core_align_sections(source, fences=True)
        assert core_align_sections(once, fences=True) == once, path


# Texts in which `fmt:` stands outside any `# fmt: off`, `on` or `skip`
# comment: they are aligned as the same texts with another word there.
FMT_ELSEWHERE = [
    "def unpack(fmt: str, data: bytes) -> tuple:\n    size = 1\n    count_all = 2\n",
    "x = 1  # e_fmt: format of the header\nlonger = 2  # p_fmt: format\n",
    "s = '# fmt: offset'\nname = 2\n",
    "table = {\n    'fmt:': 1,\n    'other': 22,\n}\n",
    "a = 1\r\nbbb = 2  # fmt: as written\r\ncc = 3\r\n",
]


@pytest.mark.parametrize("style", ["pep8", "sections"])
@pytest.mark.parametrize("fences", [False, None])
@pytest.mark.parametrize("text", FMT_ELSEWHERE)
def test_fmt_outside_fence_comments_changes_nothing(text, fences, style):
    other = _zorbel.align(text.replace("fmt:", "fmx:"), fences=fences, style=style)
    assert _zorbel.align(text, fences=fences, style=style) == other.replace("fmx:", "fmt:")


@pytest.mark.parametrize("spelling", ["skip", "module", "black"])
@pytest.mark.parametrize("ending", ["\r\n", "\r"])
@pytest.mark.parametrize("fences", [False, None])
def test_own_fences_taken_out_or_kept_line_by_line_with_their_endings(spelling, ending, fences):
    source = dedent(
        """\
        CODES = {
            "ok": 200,
            "not_found": 404,
        }
        timeout = 30  # seconds
        retries_left = 3  # tries

        done = False
        """
    )
    fenced = _zorbel.align(source, fences=True, fence_style=spelling)
    assert "fmt:" in fenced
    again = _zorbel.align(fenced, fences=fences, fence_style=spelling)
    # The same lines as from line feeds, each with the ending it had; a last
    # line without a line break stays without one.
    assert _zorbel.align(fenced.replace("\n", ending), fences=fences,
                         fence_style=spelling) == again.replace("\n", ending)
    assert _zorbel.align(fenced.rstrip("\n"), fences=fences, fence_style=spelling) == again.rstrip("\n")
    if fences is False:
        assert "fmt:" not in again


# Skip marks: a statement right after a fence pair joins the pair (ruff
# ignores its mark there), unless it opens a block: the pair would then
# close between the header and its body.
PAIR_THEN_BLOCK = {
    "comments, a dict, a decorated test": '''\
        width = 640  # pixels
        height = 480  # pixels
        max_depth = 16  # levels

        COLORS = {
            "red": (255, 0, 0),
            "green": (0, 255, 0),
            "dark_blue": (0, 0, 139),
        }


        @pytest.mark.parametrize(
            "text, expected",
            [
                ("1", 1),
                ("-22", -22),
                ("0x1f", 31),
            ],
        )
        def test_parse(text, expected):
            assert parse(text) == expected
        ''',
    "comments, then a decorated class": '''\
        width = 640  # pixels
        height = 480  # pixels
        max_depth = 16  # levels


        @register(
            [
                ("a", 1),
                ("bbb", 22),
                ("cc", 333),
            ],
        )
        class Table:
            pass
        ''',
}


def _header_before_fence_on(lines):
    """The `# fmt: on` lines that stand between a header and its body."""
    found = []
    code = [i for i, line in enumerate(lines) if line.strip() and not line.lstrip().startswith("#")]
    for i, line in enumerate(lines):
        if line.strip() != "# fmt: on":
            continue
        before = [j for j in code if j < i]
        after = [j for j in code if j > i]
        if before and after and lines[before[-1]].rstrip().endswith(":"):
            indent = lambda s: len(s) - len(s.lstrip())
            if indent(lines[after[0]]) > indent(lines[before[-1]]):
                found.append(i + 1)
    return found


@pytest.mark.parametrize("source", PAIR_THEN_BLOCK.values(), ids=PAIR_THEN_BLOCK.keys())
def test_no_pair_closes_between_a_header_and_its_body(source):
    import zorbel

    text = dedent(source)
    out = zorbel.align(text, fences=True)
    assert _header_before_fence_on(out.splitlines()) == [], out
    assert ast_dump(out) == ast_dump(text)
    assert zorbel.align(out, fences=True) == out
    # Every padded statement still carries its protection.
    assert "# zorbel  # fmt: skip" in out, out
