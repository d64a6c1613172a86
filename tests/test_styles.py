"""The two layout styles through `_zorbel.align` and `zorbel.align`: grid is
the module's own layout, pep8 measures display columns, and an unknown style
is refused."""
from __future__ import annotations

import unicodedata

import pytest

import _zorbel
import zorbel


@pytest.mark.parametrize("fences", [False, True])
def test_grid_is_what_reformat_buffer_gives_over_the_standard_library(tok, stdlib_sources, fences):
    checked = 0
    for path, text in stdlib_sources:
        if "\r" in text or not text.endswith("\n"):
            continue  # reformat_buffer knows only line feeds
        assert _zorbel.align(text, fences=fences, style="grid") == tok.reformat_buffer(
            text, fences
        ), path
        checked += 1
    assert checked > 500


def test_grid_in_the_package_repeats_the_module_until_a_result_repeats(stdlib_sources):
    """s0 = text, s(k+1) = the module's layout of s(k): the package returns
    the first s(k) that equals an earlier one, which is then a fixed point or
    the text itself."""
    regrouped = 0
    for path, text in stdlib_sources[::3]:
        result = zorbel.align(text, style="grid")
        assert zorbel.align(result, style="grid") == result, path
        seen = [text]
        while seen[-1] != result and len(seen) < 70:
            seen.append(_zorbel.align(seen[-1], style="grid"))
        assert seen[-1] == result, path
        regrouped += len(seen) > 2
    assert regrouped > 0  # the corpus has files the module regroups on a second run


def width(text: str) -> int:
    """Display columns, from the running interpreter's Unicode database."""
    total = 0
    for ch in text:
        if unicodedata.category(ch) in ("Mn", "Me") or ch in "\u200b\u200c\u200d\u2060\ufeff":
            continue
        total += 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1
    return total


@pytest.mark.parametrize(
    "value",
    [
        "plain",
        "café",
        "cafe\u0301",  # combining acute accent
        "中文",
        "ｆｕｌｌ",  # fullwidth Latin
        "한국어",
        "😀",
        "a\u200bb",  # zero-width space
        "x\u20dd",  # enclosing circle (Me)
        "Ωμέγα",
    ],
)
def test_pep8_columns_are_display_columns(value):
    text = f'name = "{value}"  # c\nother_name = "ab"  # c\nthird = "abcdefghi"  # c\n'
    first, second, _ = zorbel.align(text, align=["assign", "comment"]).splitlines()
    left, _ = first.split("#")
    right, _ = second.split("#")
    assert width(left) == width(right)
    assert first.startswith(f'name       = "{value}"')


@pytest.mark.parametrize("style", ["", "PEP8", "black", "grid "])
def test_unknown_style_is_refused(style):
    with pytest.raises(ValueError, match="style"):
        _zorbel.align("x = 1\n", style=style)
    with pytest.raises(ValueError, match="style"):
        zorbel.align("x = 1\n", style=style)


def test_pep8_is_the_default_everywhere():
    text = "x = f(a)\nyyy = f(bb)\nzz = f(c)\n"
    expected = "x   = f(a)\nyyy = f(bb)\nzz  = f(c)\n"
    # The default leaves assignments as written and aligns them when asked.
    assert _zorbel.align(text) == zorbel.align(text) == text
    assert _zorbel.align(text, align=["assign"]) == expected
    assert zorbel.align(text, align=["assign"]) == expected
    table = 'T = {\n    "a": 1,\n    "bbb": 2,\n    "cc": 3,\n}\n'
    aligned = 'T = {\n    "a":   1,\n    "bbb": 2,\n    "cc":  3,\n}\n'
    assert _zorbel.align(table) == zorbel.align(table) == aligned
    assert zorbel.align(text, style="grid") == "x   = f(a )\nyyy = f(bb)\nzz  = f(c )\n"
    # Two lines are no table for the default; the sections style aligns them.
    pair = "x = f(a)\nyyy = f(bb)\n"
    assert _zorbel.align(pair, align=["assign"]) == zorbel.align(pair, align=["assign"]) == pair
    assert zorbel.align(pair, style="sections") == "x   = f(a)\nyyy = f(bb)\n"
