"""`zorbel.align`, the package's Python API, and the fence spellings of the grid style."""
from __future__ import annotations

import pytest

import zorbel
import _zorbel

from cli_helpers import ALIGNED, SOURCE

MODULE_OFF = "#             fmt: off"
MODULE_ON = "#             fmt: on"


@pytest.mark.parametrize(
    "text, kwargs, expected",
    [
        (SOURCE, {}, ALIGNED),
        (SOURCE, {"fences": True, "fence_style": "module", "fence_min_lines": 1}, f"{MODULE_OFF}\n{ALIGNED}{MODULE_ON}\n"),
        (SOURCE.replace("\n", "\r\n"), {}, ALIGNED.replace("\n", "\r\n")),
        ("", {}, ""),
    ],
)
def test_align(text, kwargs, expected):
    assert zorbel.align(text, **kwargs) == expected


@pytest.mark.parametrize("align", [zorbel.align, _zorbel.align])
@pytest.mark.parametrize("length, aligned", [(7, False), (8, True), (88, True)])
def test_no_line_is_padded_past_line_length(align, length, aligned):
    source = "x = 1\nyyyy = 2\nzz = 3\n"
    expected = "x    = 1\nyyyy = 2\nzz   = 3\n" if aligned else source
    assert align(source, line_length=length, align=["assign"]) == expected


@pytest.mark.parametrize("align", [zorbel.align, _zorbel.align])
@pytest.mark.parametrize("length", [0, -1])
def test_line_length_below_one_is_refused(align, length):
    with pytest.raises(ValueError, match="line.length must be at least 1"):
        align("x = 1\n", line_length=length)


def test_align_is_keyword_only_and_documented():
    with pytest.raises(TypeError):
        zorbel.align(SOURCE, True)  # type: ignore[misc]
    assert "fences" in zorbel.align.__doc__
    assert zorbel.__version__ != "unknown"


@pytest.mark.parametrize(
    "text, kwargs, error, message",
    [
        (SOURCE, {"fences": "no"}, TypeError, "fences must be True, False or None"),
        (SOURCE, {"fences": 1}, TypeError, "fences must be True, False or None"),
        (SOURCE, {"style": 3}, TypeError, "style must be a string"),
        (SOURCE, {"fence_style": None}, TypeError, "fence_style must be a string"),
        (3, {}, TypeError, "text must be str or bytes"),
        ("x = 1\nyyy = '\ud800'\n", {}, ValueError, "lone surrogate"),
        (b"# coding: no-such-codec\nx = 1\n", {}, ValueError, "encoding"),
        (b"x = '\xff'\n", {}, ValueError, "cannot decode"),
    ],
)
def test_arguments_of_the_wrong_type_are_refused_in_one_sentence(text, kwargs, error, message):
    with pytest.raises(error, match=message) as caught:
        zorbel.align(text, **kwargs)
    assert "\n" not in str(caught.value)  # no signature dump


@pytest.mark.parametrize(
    "data",
    [
        SOURCE.encode(),
        b"\xef\xbb\xbf" + SOURCE.encode(),  # a byte order mark
        "# -*- coding: latin-1 -*-\nx = 'é'\nyyy = 2\n".encode("latin-1"),
        "#!/usr/bin/python\n# vim: set fileencoding=cp1252 :\nx = '€'\nyyy = 2\n"
        .encode("cp1252"),
    ],
    ids=["utf-8", "bom", "latin-1 cookie", "cookie on line 2"],
)
def test_bytes_are_decoded_as_python_reads_a_source_file(data):
    import io
    import tokenize

    expected_text = tokenize.TextIOWrapper(io.BytesIO(data), tokenize.detect_encoding(
        io.BytesIO(data).readline)[0]).read()
    assert zorbel.align(data) == zorbel.align(expected_text.lstrip("\ufeff"))


def grid_with_black_fences(source: str) -> str:
    return _zorbel.align(source, fences=True, style="grid", fence_style="black")


def test_black_style_rewrites_only_the_fences_the_aligner_added():
    source = (
        "def f():\n"
        "    a = 1\n"
        "    bb = 2\n"
        f"{MODULE_OFF}\n"  # the user's own line, in the module's spelling
        "c = [1]\n"
    )
    result = (
        "def f():\n"
        f"    {MODULE_OFF}\n"
        "    a  = 1\n"
        "    bb = 2\n"
        f"    {MODULE_ON}\n"
        f"{MODULE_OFF}\n"
        "c = [1]\n"
    )
    assert grid_with_black_fences(source) == (
        "def f():\n"
        "    # fmt: off\n"
        "    # zorbel: aligned\n"
        "    a  = 1\n"
        "    bb = 2\n"
        "    # fmt: on\n"
        f"{MODULE_OFF}\n"
        "c = [1]\n"
    )
    assert _zorbel.align(source, fences=True, style="grid") == result


def test_black_style_keeps_the_users_fence_inside_a_changed_region():
    source = f"x = 1\n{MODULE_ON}\nlong_name = 22\n"
    assert grid_with_black_fences(source) == source


def test_unknown_fence_style():
    with pytest.raises(ValueError, match="fence style"):
        _zorbel.align("", fence_style="ruff")
