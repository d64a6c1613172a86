"""Aligning an editor's document: settings, and the checks before any edit."""
from __future__ import annotations

import importlib.util

import pytest

import zorbel
from zorbel import aligning
from zorbel.editor import (
    EditorSettings,
    FormatFailure,
    align_document,
    parse_editor_settings,
)

SOURCE = 'T = {\n    "x": 1,\n    "long_name": 22,\n    "yy": 3,\n}\n'


@pytest.mark.parametrize(
    "options, settings",
    [
        (None, EditorSettings()),
        ({}, EditorSettings()),
        ({"zorbel": {"fences": True}}, EditorSettings(fences=True)),
        ({"zorbel.fences": False}, EditorSettings(fences=False)),
        ({"zorbel": {"fences": None}}, EditorSettings()),
        ({"other": {"fences": True}, "fences": True}, EditorSettings()),
        # The dotted key is the more specific spelling and wins.
        ({"zorbel": {"fences": True}, "zorbel.fences": False}, EditorSettings(fences=False)),
    ],
)
def test_editor_settings_are_read_from_either_spelling(options, settings):
    parsed = parse_editor_settings(options)
    assert parsed.settings == settings
    assert parsed.problems == []


@pytest.mark.parametrize(
    "options, named",
    [
        ({"zorbel": {"fences": "true"}}, "zorbel.fences"),
        ({"zorbel": {"fences": 1}}, "zorbel.fences"),
        ({"zorbel": {"style": True}}, "zorbel.style"),
        pytest.param(
            {"zorbel": {"style": "no-such-style"}}, "zorbel.style",
            marks=pytest.mark.skipif(
                importlib.util.find_spec("zorbel.mode") is None,
                reason="the choice of layout styles (zorbel.mode) is not in this build",
            ),
        ),
        (["fences"], "object"),
    ],
)
def test_a_bad_editor_setting_is_dropped_and_named(options, named):
    parsed = parse_editor_settings(options)
    assert parsed.settings == EditorSettings()
    assert len(parsed.problems) == 1 and named in parsed.problems[0]


def test_the_editor_wins_over_pyproject_and_pyproject_fills_the_rest(tmp_path):
    (tmp_path / "pyproject.toml").write_text(
        '[tool.zorbel]\nfences = false\nfence-style = "black"\nfence-min-lines = 1\n'
    )
    (tmp_path / "pkg").mkdir()
    path = str(tmp_path / "pkg" / "m.py")
    result = align_document(SOURCE, path, EditorSettings(fences=True))
    assert result.splitlines()[0] == "# fmt: off"
    assert align_document(SOURCE, path, EditorSettings()) == zorbel.align(SOURCE)


def _raise(*args, **kwargs):
    raise UnicodeDecodeError("utf-8", b"\xff", 0, 1, "invalid start byte")


@pytest.mark.parametrize(
    "text, fake_align, message",
    [
        (SOURCE, _raise, "cannot align <document>: UnicodeDecodeError"),
        (SOURCE, lambda text, **kw: "x = 2\nlong_name = 22\n", "different program; first "
         "difference at line 1"),
        (SOURCE, lambda text, **kw: "x = (\n", "is a different program"),
        # A document that does not parse is reported as such first.
        ("x = (\n", _raise, "cannot parse <document>:1:"),
        ("x = (\n", lambda text, **kw: "x   = (\n", "cannot parse <document>:1:"),
    ],
)
def test_nothing_unsafe_is_handed_back(monkeypatch, text, fake_align, message):
    monkeypatch.setattr(aligning, "align_source", fake_align)
    with pytest.raises(FormatFailure, match="nothing changed") as failure:
        align_document(text, None, EditorSettings())
    assert message in str(failure.value)


def test_a_document_with_nothing_to_align_comes_back_as_it_is_even_if_broken():
    broken = "def f(:\n    pass\n"
    assert align_document(broken, None, EditorSettings()) == broken


@pytest.mark.parametrize("table, aligned", [("", True), ('verify = "tree"\n', False)])
def test_the_editor_checks_as_the_command_checks(tmp_path, table, aligned):
    # Python reads the tokens of `print 'hi'` but not its grammar: the token
    # check aligns it; the tree, asked for in pyproject.toml, refuses it.
    (tmp_path / "pyproject.toml").write_text("[tool.zorbel]\n" + table)
    path = str(tmp_path / "m.py")
    text = SOURCE + "print 'hi'\n"
    if aligned:
        assert align_document(text, path, EditorSettings()) == zorbel.align(text)
    else:
        with pytest.raises(FormatFailure, match="cannot parse .*m.py:6"):
            align_document(text, path, EditorSettings())


def test_the_editor_is_told_what_the_grid_style_cannot_honour(tmp_path):
    from zorbel.mode import Style

    (tmp_path / "pyproject.toml").write_text('[tool.zorbel]\nfence-style = "skip"\n')
    path = str(tmp_path / "m.py")
    with pytest.raises(FormatFailure, match="--fence-style skip does not apply"):
        align_document(SOURCE, path, EditorSettings(style=Style.GRID))
    with pytest.raises(FormatFailure, match="--no-fences does not apply"):
        align_document(SOURCE, None, EditorSettings(style=Style.GRID, fences=False))
    assert align_document(SOURCE, None, EditorSettings(style=Style.GRID)) == zorbel.align(
        SOURCE, style="grid")
