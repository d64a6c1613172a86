"""The same-program check under every Python it knows, and what is written.

Each case here is a pair that one CPython from 3.8 on reads as two different
programs (or refuses) while the check once called it "same"; the truth was
taken from each interpreter's own `ast`.
"""
from __future__ import annotations

import subprocess
import sys

import pytest

import _zorbel
from zorbel import cli, safety
from zorbel.source_io import decode_source


def verdict(source, result, target=None):
    return _zorbel.verify_tokens(source, result, target_version=target)[0]


# A backslash continuation before a line's first token: 3.8 reads the
# backslash's column as the indentation, 3.9 keeps the statement at the
# level it is at, 3.10 on takes the first backslash not at column 0, else
# the continued line's column.
BLOCK = "if x:\n    a = 1\n"


@pytest.mark.parametrize(
    "source, result, target",
    [
        (BLOCK + "\\\n    b = 2\n", BLOCK + "\\\nb = 2\n", "py312"),
        (BLOCK + "\\\n    b = 2\n", BLOCK + "\\\nb = 2\n", "py38"),
        (BLOCK + "    \\\n    b = 2\n", BLOCK + "\\\n    b = 2\n", "py38"),
        (BLOCK + "    b = 2\n", BLOCK + "\\\nb = 2\n", "py39"),
        (BLOCK + "    b = 2\n", BLOCK + "  \\\n  b = 2\n", "py39"),
        (BLOCK + "    b = 2\n", BLOCK + "\f\\\nb = 2\n", None),
        # A continued line that is blank or a comment: a blank line from 3.9.
        (BLOCK + "    b = 2\n", BLOCK + "    \\\n\n    b = 2\n", "py38"),
        (BLOCK + "    b = 2\n", BLOCK + "    \\\n# c\n    b = 2\n", "py38"),
    ],
)
def test_line_start_continuations_that_move_a_statement_are_different(source, result, target):
    assert verdict(source, result, target) != "same"


@pytest.mark.parametrize(
    "source, result, target",
    [
        (BLOCK + "    b = 2\n", BLOCK + "    \\\n    b = 2\n", "py310"),
        (BLOCK + "    b = 2\n", BLOCK + "\\\n    b = 2\n", "py310"),
        (BLOCK + "    b = 2\n", BLOCK + "    \\\n\n    b = 2\n", "py39"),
        (BLOCK + "    b = 2  # c\n", BLOCK + "    \\\n  b = 2  # c\n", "py39"),
    ],
)
def test_line_start_continuations_that_keep_the_program_are_same(source, result, target):
    assert verdict(source, result, target) == "same"


@pytest.mark.parametrize(
    "source, result",
    [
        ("with 0 as f: pass\n", "with 0as f: pass\n"),
        ("match x:\n    case 200 as ok: pass\n", "match x:\n    case 200as ok: pass\n"),
        ("y = [1.5 as_ for z in w]\n", "y = [1.5as_ for z in w]\n"),
        ("with 1e5 as f: pass\n", "with 1e5as f: pass\n"),
        ("with 0b1 as f: pass\n", "with 0b1as f: pass\n"),
        ("with 1j as f: pass\n", "with 1jas f: pass\n"),
    ],
)
def test_a_number_joined_to_a_name_is_refused_from_3_10(source, result):
    for target in ("py38", "py313"):
        found = _zorbel.verify_tokens(source, result, target_version=target)
        assert found[0] == "different", (target, found)
        assert "invalid decimal literal" in found[3] or "invalid" in found[3]


@pytest.mark.parametrize(
    "source, result",
    [
        ("x = 1 if y else 2\n", "x = 1if y else 2\n"),
        ("x = y if 1 else 2\n", "x = y if 1else 2\n"),
        ("x = [1 for y in z]\n", "x = [1for y in z]\n"),
        ("x = 1 in y or 0x1 is not z\n", "x = 1in y or 0x1is not z\n"),
        ("x = 1 and 2 or 3\n", "x = 1and 2or 3\n"),
    ],
)
def test_a_number_joined_to_a_keyword_that_may_follow_it_is_same(source, result):
    assert verdict(source, result) == "same"


@pytest.mark.parametrize(
    "source, result, target, expected",
    [
        # Nested same quotes are an f-string from 3.12, three tokens before.
        ("x = f\"{\"a\"}\" + 1\n", "x = f\"{\"a\"}\"+1\n", "py312", "same"),
        ("x = f\"{\"a\"}\" + 1\n", "x = f\"{\"a\"}\"+1\n", "py311", "undecided"),
        # A template string from 3.14: a name and a string before.
        ("x = t \"{a}\"\n", "x = t\"{a}\"\n", "py314", "different"),
        ("x = t\"{a = }\"\n", "x = t\"{a= }\"\n", "py314", "different"),
        ("x = t\"{a}\" + 1\n", "x = t\"{a}\"+1\n", "py314", "same"),
    ],
)
def test_string_rules_follow_each_version(source, result, target, expected):
    assert verdict(source, result, target) == expected


def test_the_versions_are_the_target_and_every_newer_one():
    source, result = BLOCK + "    b = 2\n", BLOCK + "  \\\n  b = 2\n"
    # Same under 3.9's reading, but 3.10 on refuse the result.
    assert verdict(source, result, "py39") == "different"
    assert verdict(source, result, None) == "different"
    # The other way round: same from 3.10 on, a moved statement under 3.9.
    source, result = BLOCK + "b = 2\n", BLOCK + "\\\nb = 2\n"
    assert verdict(source, result, "py310") == "same"
    assert verdict(source, result, "py39") == "different"


@pytest.mark.parametrize(
    "source, result, expected",
    [
        ("x = 'a\x00'\n", "x  = 'a\x00'\n", "undecided"),
        ("x = 1\n", "x = 1 # \x00\n", "different"),
    ],
)
def test_a_null_character_is_never_same(source, result, expected):
    assert verdict(source, result) == expected


def test_a_source_with_a_null_character_is_parsed_before_it_is_written():
    with pytest.raises(safety.ParseError):
        safety.verify_result("x = 'a\x00'\n", "x  = 'a\x00'\n", "py310", False,
                             lambda: safety.parse("x = 'a\x00'\n"))


@pytest.mark.parametrize("which", ["source", "result"])
def test_a_lone_surrogate_is_a_clear_error(which):
    texts = {"source": "x = 1\n", "result": "x = 1\n"}
    texts[which] = "x = '\udc80'\n"
    with pytest.raises(ValueError, match=f"^the {which} holds a character"):
        _zorbel.verify_tokens(texts["source"], texts["result"])
    assert "lone surrogate" in safety.check_tokens(texts["source"], texts["result"], "py310")


# --- what is written -----------------------------------------------------------------

COOKIE_PROGRAM = (
    b"# fmt: off\n# zorbel: aligned\n# -*- coding: latin-1 -*-\na   = 1\nbbb = 2\n"
    b"# fmt: on\ns = \"\xc3\xa9\"\nprint(len(s), ascii(s))\n"
)


def run_program(path):
    return subprocess.run(
        [sys.executable, str(path)], capture_output=True, check=True
    ).stdout


@pytest.mark.parametrize("flags", [[], ["--no-fences"], ["--fences"]])
def test_a_coding_cookie_never_comes_up_to_the_first_lines(tmp_path, monkeypatch, flags):
    path = tmp_path / "cookie.py"
    path.write_bytes(COOKIE_PROGRAM)
    before = run_program(path)
    monkeypatch.chdir(tmp_path)
    cli.main(["--workers", "1", *flags, "cookie.py"])
    assert run_program(path) == before
    data = path.read_bytes()
    assert data == COOKIE_PROGRAM or b"coding: latin-1" not in b"".join(
        data.splitlines(keepends=True)[:2]
    )


@pytest.mark.parametrize(
    "source, result",
    [
        ("# a\n# b\n# -*- coding: latin-1 -*-\nx = 1\n", "# b\n# -*- coding: latin-1 -*-\nx = 1\n"),
        ("# -*- coding: latin-1 -*-\nx = 1\n", "# a\n# b\n# -*- coding: latin-1 -*-\nx = 1\n"),
    ],
)
def test_a_moved_cookie_is_refused_by_the_check(source, result):
    with pytest.raises(safety.EquivalenceError, match="declares another encoding"):
        safety.check_tokens(source, result, "py310")


@pytest.mark.parametrize(
    "result, data",
    [
        ("s = 'é'\n", "# coding: latin-1\ns = 'é'\n".encode("latin-1")),
        ("s = 'é'\n", "s = 'é'\n".encode("latin-1")),
        ("x = 'é'\n", b"\xef\xbb\xbf" + "x = 'é'\n".encode("latin-1")),
        ("x = 1\n", b"\xef\xbb\xbf# coding: latin-1\nx = 1\n"),
    ],
)
def test_bytes_that_decode_to_another_text_are_refused(result, data):
    with pytest.raises(safety.EquivalenceError):
        safety.check_written_bytes(result, data, lambda new: decode_source(new).text)


def test_bytes_that_decode_to_the_checked_text_pass():
    text = "# -*- coding: latin-1 -*-\ns = 'é'\n"
    safety.check_written_bytes(text, text.encode("latin-1"), lambda new: decode_source(new).text)


# --- whose comment it is -------------------------------------------------------------

OWN_OFF = "# fmt: off\n# zorbel: aligned\n"


@pytest.mark.parametrize(
    "source, result, expected",
    [
        # zorbel's own region, marked as such, may come and go whole.
        ("x = 1\nyyy = 2\n", f"{OWN_OFF}x   = 1\nyyy = 2\n# fmt: on\n", "same"),
        (f"if a:\n    {OWN_OFF.replace(chr(10), chr(10) + '    ', 1)}    x = 1\n    # fmt: on\n",
         "if a:\n    x = 1\n", "same"),
        # A user's directives never.
        ("# fmt: off\nx = [1,2]\n# fmt: on\n", "x = [1,2]\n", "different"),
        ("x = [1,2]\n", "# fmt: off\nx = [1,2]\n# fmt: on\n", "different"),
        ("# fmt: off\nx = 1\n# fmt: on\n", f"{OWN_OFF}x = 1\n# fmt: on\n", "different"),
        (f"{OWN_OFF}x = 1\n# fmt: on\n", "# fmt: off\nx = 1\n# fmt: on\n", "different"),
        (f"{OWN_OFF}x = 1\n# fmt: on\n", f"{OWN_OFF}x = 1\n", "different"),
        ("x = 1\n# fmt: on\n", "x = 1\n", "different"),
        ("x = 1  # fmt: off\n", "x = 1\n", "different"),
        ("x = 1\n", "x = 1  #             fmt: off\n", "different"),
        # The skip mark: as zorbel spells it, on a statement's line only.
        ("x = 1\n", "# zorbel  # fmt: skip\nx = 1\n", "different"),
        ("x = 1  # px\n", "x = 1  # px # zorbel  # fmt: skip\n", "different"),
        ("# px\nx = 1\n", "# px  # zorbel  # fmt: skip\nx = 1\n", "different"),
        ("x = 1  # px\n", "x = 1  # px  # zorbel  # fmt: skip\n", "same"),
        ("x = 1  # fmt: skip\n", "x = 1\n", "different"),
    ],
)
def test_only_zorbels_own_comments_may_come_and_go(source, result, expected):
    assert verdict(source, result, "py310") == expected


@pytest.mark.parametrize(
    "source, result",
    [
        ("x = 1\n# fmt: on\n", f"{OWN_OFF}x = 1\n# fmt: on\n"),
        (f"{OWN_OFF}x = 1\n# fmt: on\n", "x = 1\n# fmt: on\n"),
        (f"{OWN_OFF}a = 1\n# fmt: on\n", f"{OWN_OFF}a = 1\n"),
    ],
)
def test_zorbels_own_fences_come_and_go_as_a_pair(source, result):
    assert verdict(source, result, "py310") == "different"
    assert verdict(result, source, "py310") == "different"


# --- comments where the token check gives up -----------------------------------------

KEPT = "def f():\n    x = 1\n\n    return x  # keep me\n"


@pytest.mark.parametrize(
    "result, kept",
    [
        (KEPT, True),
        (KEPT.replace("  # keep me", ""), False),
        (KEPT.replace("# keep me", "# keep  me"), False),
        (KEPT.replace("x  # keep me", "x  # keep me  # zorbel  # fmt: skip"), True),
        ("# fmt: off\n# zorbel: aligned\n" + KEPT + "# fmt: on\n", True),
        ("# fmt: off\n" + KEPT + "# fmt: on\n", False),
    ],
)
def test_the_tree_fallback_compares_comments(monkeypatch, result, kept):
    monkeypatch.setattr(safety, "check_tokens", lambda *args: "a text it cannot read")

    def tree_check():
        safety.check_equivalent(safety.parse(KEPT), result, "<test>")

    if kept:
        assert safety.verify_result(KEPT, result, "py310", False, tree_check)[1] is True
    else:
        with pytest.raises(safety.EquivalenceError, match="comments"):
            safety.verify_result(KEPT, result, "py310", False, tree_check)


def test_comments_tokenize_cannot_read_are_refused():
    text = "def f():\n    x = 1\n  \\\n \n    return x  # keep me\n"
    if sys.version_info >= (3, 12):
        pytest.skip("this tokenize reads the text")
    with pytest.raises(safety.EquivalenceError, match="comments cannot be compared"):
        safety.check_comments(text, text)


@pytest.mark.parametrize(
    "source, result, same",
    [
        ('f"{x = }" + 1\n', 'f"{x= }" + 1\n', False),
        ('f"{x = }" + 1\n', 'f"{x = }"+1\n', True),
        ('f"{x:{w}}" + 1\n', 'f"{x:{w} }" + 1\n', False),
    ],
)
def test_the_large_file_check_compares_f_strings_as_written(source, result, same):
    if same:
        safety.check_same_tokens(source, result)
    else:
        with pytest.raises(safety.EquivalenceError):
            safety.check_same_tokens(source, result)


@pytest.mark.parametrize(
    "text, head",
    [
        ("x = 1\n", ""),
        ("# -*- coding: latin-1 -*-\nx = 1\n", "# -*- coding: latin-1 -*-\n"),
        ("#!/usr/bin/env python\r\n# coding=utf-8\r\nx = 1\r\n",
         "#!/usr/bin/env python\r\n# coding=utf-8\r\n"),
        ("# fmt: off\n# zorbel: aligned\n\n# vim: set fileencoding=latin-1 :\na = 1\n",
         "# fmt: off\n# zorbel: aligned\n\n# vim: set fileencoding=latin-1 :\n"),
        ("# a comment\nx = 1\n# coding: latin-1\n", ""),
    ],
)
def test_the_lines_through_a_cookie_are_held_back(text, head):
    from zorbel.aligning import cookie_head

    length, lines = cookie_head(text)
    assert text[:length] == head
    assert lines == head.count("\n")


def test_aligning_leaves_the_lines_through_a_cookie_and_shifts_line_ranges():
    from zorbel import aligning
    from zorbel.mode import Mode, Style

    head = "# fmt: off\n# zorbel: aligned\n# coding: latin-1\n"
    body = "a = 1\nbbb = 2\n# fmt: on\nc = 1\ndddd = 2\n"
    for fences in (False, True, None):
        assert aligning.align_source(head + body, Mode(fences=fences, style=Style.SECTIONS)).startswith(head)
    aligned = aligning.align_source(head + body, Mode(fences=False, style=Style.SECTIONS), line_ranges=[(7, 7)])
    assert aligned == head + "a = 1\nbbb = 2\n# fmt: on\nc    = 1\ndddd = 2\n"
    assert aligning.align_source(head + body, Mode(), line_ranges=[(1, 3)]) == head + body
