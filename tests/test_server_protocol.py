"""`zorbel server` driven as a subprocess with JSON-RPC messages over stdio."""
from __future__ import annotations

import inspect
import json
import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("pygls", reason="the server extra (pygls) is not installed")

import zorbel  # noqa: E402
from safe_corpus import read_source, stdlib_files  # noqa: E402
from lsp_client import BIN, LspClient, apply_edits, editor_lines, file_uri  # noqa: E402

HAS_LINE_RANGES = "line_ranges" in inspect.signature(zorbel.align).parameters
HAS_STYLES = "style" in inspect.signature(zorbel.align).parameters
needs_line_ranges = pytest.mark.skipif(
    not HAS_LINE_RANGES,
    reason="range formatting needs zorbel.align(..., line_ranges=...), "
    "which this build of zorbel does not have yet",
)

# Two groups with an unrelated line between them; the first is a table the
# default aligns.
TWO_GROUPS = (
    "import os\n"
    "T = {\n"
    "    'x': 1,\n"
    "    'long_name': 22,\n"
    "    'mid': 3,\n"
    "}\n"
    "print(x)\n"
    "a = {'k': 1,\n"
    "     'longer': 2}\n"
    "alpha = 1\n"
    "b = 2\n"
)
FENCE_OFF = "#             fmt: off"
# The same groups where a pair of fence lines may go (none goes right after
# the imports).
FENCEABLE_GROUPS = TWO_GROUPS.replace("import os\n", "os = None\n")


@pytest.fixture(scope="module")
def shared_client(tmp_path_factory):
    """One server for the tests that need no settings of their own, as an
    editor keeps one through a session; each test opens its own documents."""
    root = tmp_path_factory.mktemp("session")
    started = LspClient(root)
    started.initialize(root)
    yield started
    assert started.close() == 0


@pytest.fixture
def client(shared_client):
    shared_client.notifications.clear()
    yield shared_client
    assert shared_client.process.poll() is None, "the server has stopped"


def changed_line_indexes(old: str, new: str):
    """Lines (0-based, as an editor counts them) that differ; same line count."""
    old_lines, new_lines = editor_lines(old), editor_lines(new)
    assert len(old_lines) == len(new_lines)
    return {i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b}


def covered_line_indexes(edits):
    """The old lines the edits replace; every edit spans whole lines."""
    covered = set()
    for edit in edits:
        start, end = edit["range"]["start"], edit["range"]["end"]
        assert start["character"] == 0, "an edit that starts inside a line"
        # An edit ends at the start of a line, or at the end of the last one.
        covered.update(range(start["line"], end["line"] + (end["character"] > 0)))
    return covered


# -- the session -------------------------------------------------------------


def test_initialize_offers_formatting_and_incremental_sync(tmp_path):
    client = LspClient(tmp_path)
    try:
        result = client.initialize(tmp_path)
        caps = result["capabilities"]
        assert caps["documentFormattingProvider"] is True
        assert caps["documentRangeFormattingProvider"] is True
        # Incremental sync: a change carries a range and its new text (or
        # the editor's full text).
        assert caps["textDocumentSync"]["change"] == 2
        assert result["serverInfo"] == {"name": "zorbel", "version": zorbel.__version__}
        assert client.close() == 0
    finally:
        client.kill()


@pytest.mark.parametrize("shutdown, code", [(True, 0), (False, 1)])
def test_exit_code_says_whether_shutdown_came_first(tmp_path, shutdown, code):
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        if shutdown:
            assert client.call("shutdown") is None
        client.notify("exit")
        assert client.process.wait(timeout=60) == code
    finally:
        client.kill()


# -- document formatting -----------------------------------------------------


@pytest.mark.parametrize(
    "text",
    [
        pytest.param(TWO_GROUPS, id="two-groups"),
        pytest.param(TWO_GROUPS.replace("\n", "\r\n"), id="crlf"),
        pytest.param("T = {\r\n    'x': 1,\r    'long_name': 22,\n    'y': 3,\r\n}\n", id="mixed-endings"),
        pytest.param(TWO_GROUPS + "y = 1\nlong_y = 2", id="no-final-newline"),
        # Characters beyond U+FFFF count two UTF-16 units in positions.
        pytest.param("T = {\n    's': '\U0001f600',\n    'long_s': '\U0001f600\U0001f600',\n    'm': 1,\n}\n", id="astral"),
        # A form feed does not end a line for an editor.
        pytest.param("\x0c\nT = {\n    'x': 1,\n    'long_name': 2,\n    'y': 3,\n}\n\x0cy = 3\n", id="form-feed"),
    ],
)
def test_formatting_gives_the_aligned_text_by_editing_changed_lines_only(
    client, tmp_path, text
):
    expected = zorbel.align(text)
    assert expected != text
    uri = client.open(tmp_path / "m.py", text)
    edits = client.format(uri)
    assert apply_edits(text, edits) == expected
    assert covered_line_indexes(edits) == changed_line_indexes(text, expected)


def test_an_aligned_document_gets_no_edits(client, tmp_path):
    aligned = zorbel.align(TWO_GROUPS)
    uri = client.open(tmp_path / "m.py", aligned)
    assert client.format(uri) == []
    assert client.messages() == []


def test_formatting_follows_the_changes_the_editor_sends(client, tmp_path):
    uri = client.open(tmp_path / "m.py", "print(1)\n")
    assert client.format(uri) == []
    client.change(uri, TWO_GROUPS, version=2)
    edited = "# header\n" + TWO_GROUPS
    client.change(uri, edited, version=3)
    assert apply_edits(edited, client.format(uri)) == zorbel.align(edited)


def _range_change(start, end, text):
    return {"range": {"start": {"line": start[0], "character": start[1]},
                      "end": {"line": end[0], "character": end[1]}}, "text": text}


# A document and incremental changes to it, each a list of changes sent in
# one notification: positions count UTF-16 units on lines ended by CR LF,
# CR or LF only.
INCREMENTAL = [
    ("x = 1\n", [[_range_change((0, 5), (0, 5), "\nlong_name = 22")]]),
    ("x = 1\n\x0c\nabc = 1\nb = 2\n",
     [[_range_change((3, 0), (3, 1), "bbbbbb")], [_range_change((2, 0), (2, 0), "# \u2028 \x0b\n")]]),
    ("s = '\U0001f600\U0001f600'  # \u2028 x\r\nt = 1\r\n",
     [[_range_change((0, 7), (0, 9), "é"), _range_change((1, 0), (1, 1), "ttttt")],
      [_range_change((2, 0), (2, 0), "u = 3\r\n")]]),
    ("a = 1\rbb = 2\r",
     [[_range_change((1, 2), (1, 99), " = 22")], [_range_change((9, 0), (9, 0), "c = 3\r")]]),
    ("a = 1\n", [[{"text": "x = 1\nlong_name = 22\n"}],  # the whole text
                 [_range_change((0, 0), (1, 0), "")]]),
]


@pytest.mark.parametrize("text, changes", INCREMENTAL)
def test_incremental_changes_are_applied_on_the_protocols_lines(client, tmp_path, text, changes):
    uri = client.open(tmp_path / "m.py", text)
    for version, batch in enumerate(changes, 2):
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version}, "contentChanges": batch})
        for change in batch:
            if "range" in change:
                text = apply_edits(text, [{"range": change["range"], "newText": change["text"]}])
            else:
                text = change["text"]
    # The server aligns exactly the text the editor holds.
    assert apply_edits(text, client.format(uri)) == zorbel.align(text)
    client.change(uri, text, version=len(changes) + 2)
    assert apply_edits(text, client.format(uri)) == zorbel.align(text)


def test_fenced_output_inserts_lines_without_touching_the_rest(tmp_path):
    (tmp_path / "pyproject.toml").write_text("[tool.zorbel]\nfences = true\n")
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        uri = client.open(tmp_path / "m.py", TWO_GROUPS)
        edits = client.format(uri)
        assert apply_edits(TWO_GROUPS, edits) == zorbel.align(TWO_GROUPS, fences=True)
        # "import os" and "print(x)" are never inside an edit.
        assert not covered_line_indexes(edits) & {0, 6}
    finally:
        client.kill()


# -- documents the server must leave alone -----------------------------------


@pytest.mark.parametrize(
    "text, line",
    [
        ("T = {\n    'x': 1,\n    'long_name': 22,\n    'y': 3,\n}\ndef f(:\n    pass\n", 6),
        ("T = {\n    'x': 1,\n    'long_name': 22,\n    'y': 3,\n}\ny = (\n", 6),
        ("T = {\n    'x': 1,\n    'long_name': 22,\n    'y': 3,\n}\nprint 'old\n", 6),
    ],
)
def test_a_document_that_does_not_parse_gets_a_message_and_no_edits(
    client, tmp_path, text, line
):
    uri = client.open(tmp_path / "broken.py", text)
    response = client.request(
        "textDocument/formatting",
        {"textDocument": {"uri": uri}, "options": {"tabSize": 4, "insertSpaces": True}},
    )
    assert "error" not in response
    assert not response["result"]
    (message,) = client.messages()
    assert f"broken.py:{line}:" in message and "cannot parse" in message
    # Fixed in the editor, the same document aligns.
    fixed = "x = 1\nlong_name = 22\n"
    client.change(uri, fixed, version=2)
    assert apply_edits(fixed, client.format(uri)) == zorbel.align(fixed)


def test_a_bad_pyproject_is_a_message_and_no_edits(tmp_path):
    (tmp_path / "pyproject.toml").write_text("[tool.zorbel]\nfences = 'yes'\n")
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        uri = client.open(tmp_path / "m.py", TWO_GROUPS)
        assert not client.format(uri)
        (message,) = client.messages()
        assert "pyproject.toml" in message and "fences" in message
        assert client.close() == 0
    finally:
        client.kill()


def test_failures_never_reach_the_protocol_as_errors(client, tmp_path):
    uri = client.open(tmp_path / "bad.py", "T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n)\n")
    assert client.format(uri) == []
    assert client.format_range(uri, (0, 0), (4, 0)) == []
    assert len(client.messages()) == 2
    # The server still works afterwards.
    uri = client.open(tmp_path / "m.py", TWO_GROUPS)
    assert apply_edits(TWO_GROUPS, client.format(uri)) == zorbel.align(TWO_GROUPS)


# -- bad requests: every one is answered -------------------------------------

INVALID_PARAMS = -32602
INVALID_REQUEST = -32600
OPTIONS = {"tabSize": 4, "insertSpaces": True}


def _range_request(uri, start_line, end_line):
    return {"textDocument": {"uri": uri}, "options": OPTIONS,
            "range": {"start": {"line": start_line, "character": 0},
                      "end": {"line": end_line, "character": 0}}}


@pytest.mark.parametrize(
    "method, params, code",
    [
        pytest.param("textDocument/rangeFormatting", _range_request("OPEN", -1, 1),
                     INVALID_PARAMS, id="line -1"),
        pytest.param("textDocument/rangeFormatting", _range_request("OPEN", 0, 2**31),
                     INVALID_PARAMS, id="line 2**31"),
        pytest.param("textDocument/formatting", None, INVALID_PARAMS, id="no params"),
        pytest.param("textDocument/rangeFormatting", {"textDocument": {"uri": "OPEN"}},
                     INVALID_PARAMS, id="no range"),
        pytest.param("textDocument/formatting", {"textDocument": {}, "options": OPTIONS},
                     INVALID_PARAMS, id="no uri"),
        pytest.param("textDocument/rangeFormatting", _range_request("OPEN", 50, 60),
                     [], id="a range past the end: nothing to do"),
        pytest.param("textDocument/rangeFormatting", _range_request("OPEN", 2**31 - 1, 2**31 - 1),
                     [], id="the last line number there is"),
    ],
)
def test_every_request_with_bad_parameters_is_answered(client, tmp_path, method, params, code):
    uri = client.open(tmp_path / "open.py", "T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n")
    if params is not None and params["textDocument"].get("uri") == "OPEN":
        params = {**params, "textDocument": {"uri": uri}}
    response = client.request(method, params)
    if isinstance(code, list):
        assert response["result"] == code
    else:
        assert response["error"]["code"] == code, response
    # The server still answers what follows.
    assert apply_edits("T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n", client.format(uri)) == "T = {\n    'x':   1,\n    'yyy': 2,\n    'zz':  3,\n}\n"


@pytest.mark.parametrize("kind", ["missing", "regular", "fifo", "device"])
@pytest.mark.parametrize(
    "method", ["textDocument/formatting", "textDocument/rangeFormatting", "textDocument/inlayHint"]
)
def test_a_document_never_opened_is_refused_and_not_read(client, tmp_path, kind, method):
    """Nothing is read from disk: a FIFO would block the server, and
    /dev/zero would never end."""
    import os

    path = {"device": "/dev/zero"}.get(kind, str(tmp_path / "never_opened.py"))
    if kind == "regular":
        (tmp_path / "never_opened.py").write_text("T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n")
    elif kind == "fifo":
        os.mkfifo(path)
    uri = file_uri(path)
    response = client.request(method, _range_request(uri, 0, 1))
    assert response["error"]["code"] == INVALID_PARAMS
    assert "not open" in response["error"]["message"]
    opened = client.open(tmp_path / "open.py", "T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n")
    assert apply_edits("T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n", client.format(opened)) == "T = {\n    'x':   1,\n    'yyy': 2,\n    'zz':  3,\n}\n"


def test_every_request_after_shutdown_is_refused(tmp_path):
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        uri = client.open(tmp_path / "t.py", "T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n")
        assert client.call("shutdown") is None
        for method, params in [
            ("textDocument/formatting", {"textDocument": {"uri": uri}, "options": OPTIONS}),
            ("shutdown", None),
            ("zorbel/unknown", {}),
        ]:
            response = client.request(method, params)
            assert response["error"]["code"] == INVALID_REQUEST, response
        client.notify("exit")
        assert client.process.wait(timeout=60) == 0
    finally:
        client.kill()


@pytest.mark.parametrize("pyproject, fenced", [(None, False), ("fences = true", True)])
def test_a_buffer_without_a_file_takes_the_workspace_settings(tmp_path, pyproject, fenced):
    if pyproject is not None:
        (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\n{pyproject}\n")
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        uri = "untitled:Untitled-1"
        client.notify(
            "textDocument/didOpen",
            {"textDocument": {"uri": uri, "languageId": "python", "version": 1,
                              "text": TWO_GROUPS}},
        )
        result = apply_edits(TWO_GROUPS, client.format(uri))
        assert result == zorbel.align(TWO_GROUPS, fences=fenced)
    finally:
        client.kill()


# -- settings ----------------------------------------------------------------


@pytest.mark.parametrize(
    "pyproject, options, fenced",
    [
        (None, None, False),
        ("[tool.zorbel]\nfences = true\n", None, True),
        (None, {"zorbel": {"fences": True}}, True),
        (None, {"zorbel.fences": True}, True),
        # The editor's setting wins over the file's.
        ("[tool.zorbel]\nfences = true\n", {"zorbel": {"fences": False}}, False),
        ("[tool.zorbel]\nfences = false\n", {"zorbel": {"fences": True}}, True),
    ],
)
def test_settings_come_from_pyproject_and_the_editor(tmp_path, pyproject, options, fenced):
    project = tmp_path / "project"
    (project / "pkg").mkdir(parents=True)
    if pyproject is not None:
        (project / "pyproject.toml").write_text(pyproject)
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path, options)
        uri = client.open(project / "pkg" / "m.py", TWO_GROUPS)
        result = apply_edits(TWO_GROUPS, client.format(uri))
        assert result == zorbel.align(TWO_GROUPS, fences=fenced)
        assert client.messages() == []
    finally:
        client.kill()


# An aligned file under the recommended set-up: its marks were added by
# `zorbel` with `fences = true` in the project's settings.
MARKED_PROJECT = "[tool.zorbel]\nfences = true\n"


@pytest.mark.parametrize(
    "options, keeps_marks",
    [
        # Settings of other kinds only, or zorbel's left out or null: the project's.
        (None, True),
        ({"zorbel": {"inlayHints": True}}, True),
        ({"zorbel": {"style": None, "fences": None}}, True),
        ({"zorbel.fences": None, "zorbel.style": "pep8"}, True),
        # what the README's VS Code extension sends when nothing is set
        ({"zorbel": {"style": None, "align": None, "fences": None, "inlayHints": None}}, True),
        # Only an explicit setting overrides the project.
        ({"zorbel": {"fences": False}}, False),
    ],
)
def test_the_projects_fences_hold_unless_the_editor_overrides_them(
    tmp_path, options, keeps_marks
):
    (tmp_path / "pyproject.toml").write_text(MARKED_PROJECT)
    marked = zorbel.align(TWO_GROUPS, fences=True)
    assert marked != zorbel.align(TWO_GROUPS)
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path, options)
        uri = client.open(tmp_path / "m.py", marked)
        edits = client.format(uri)
        if keeps_marks:
            assert edits == []
        else:
            assert apply_edits(marked, edits) == zorbel.align(marked, fences=False)
        # what the editor later says replaces what it said before
        client.notify("workspace/didChangeConfiguration", {"settings": {"zorbel": {}}})
        assert client.format(uri) == []
        assert client.messages() == []
    finally:
        client.kill()


def test_a_notebook_cell_takes_the_settings_of_the_notebooks_project(tmp_path):
    # The workspace has no settings; the notebook's project asks for fences.
    project = tmp_path / "analysis"
    project.mkdir()
    (project / "pyproject.toml").write_text(
        "[tool.zorbel]\nfences = true\nfence-style = 'module'\nfence-min-lines = 1\n")
    uri = "vscode-notebook-cell:" + (project / "book.ipynb").as_posix() + "#W1sZmlsZQ%3D%3D"
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "python", "version": 1, "text": FENCEABLE_GROUPS}})
        assert FENCE_OFF in apply_edits(FENCEABLE_GROUPS, client.format(uri))
        assert client.messages() == []
    finally:
        client.kill()


# Spacing that the styles treat differently: pep8 keeps the source's spaces
# and pads only where one stands, grid re-spaces every token.
STYLED = "x = self.b\nlong_name = self.ddd\n"


@pytest.mark.skipif(not HAS_STYLES, reason="this build of zorbel has one layout style only")
@pytest.mark.parametrize(
    "pyproject, options, style",
    [
        ('style = "grid"', None, "grid"),
        ('style = "grid"', {"zorbel": {"style": "pep8"}}, "pep8"),
        (None, {"zorbel.style": "grid"}, "grid"),
        (None, None, "pep8"),
    ],
)
def test_the_style_comes_from_pyproject_and_the_editor(tmp_path, pyproject, options, style):
    assert zorbel.align(STYLED, style="grid") != zorbel.align(STYLED, style="pep8")
    if pyproject is not None:
        (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\n{pyproject}\n")
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path, options)
        uri = client.open(tmp_path / "m.py", STYLED)
        assert apply_edits(STYLED, client.format(uri)) == zorbel.align(STYLED, style=style)
        assert client.messages() == []
    finally:
        client.kill()


def test_the_settings_change_when_the_editor_says_so(tmp_path):
    (tmp_path / "pyproject.toml").write_text("[tool.zorbel]\nfence-style = 'module'\nfence-min-lines = 1\n")
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path, {"zorbel": {"fences": True}})
        uri = client.open(tmp_path / "m.py", FENCEABLE_GROUPS)
        assert FENCE_OFF in apply_edits(FENCEABLE_GROUPS, client.format(uri))
        # Another tool's settings leave zorbel's alone.
        client.notify("workspace/didChangeConfiguration", {"settings": {"pylsp": {}}})
        assert FENCE_OFF in apply_edits(FENCEABLE_GROUPS, client.format(uri))
        client.notify("workspace/didChangeConfiguration",
                      {"settings": {"zorbel": {"fences": False}}})
        assert apply_edits(FENCEABLE_GROUPS, client.format(uri)) == zorbel.align(FENCEABLE_GROUPS)
    finally:
        client.kill()


@pytest.mark.parametrize(
    "options, named",
    [
        ({"zorbel": {"fences": "yes"}}, "zorbel.fences"),
        ({"zorbel": {"style": 3}}, "zorbel.style"),
        ({"zorbel.fences": 1}, "zorbel.fences"),
        ({"zorbel": {"inlayHints": "yes"}}, "zorbel.inlayHints must be a bool"),
        ("fences", "object"),
    ],
)
def test_a_bad_editor_setting_is_named_and_ignored(tmp_path, options, named):
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path, options)
        uri = client.open(tmp_path / "m.py", TWO_GROUPS)
        assert apply_edits(TWO_GROUPS, client.format(uri)) == zorbel.align(TWO_GROUPS)
        assert any(named in message for message in client.messages())
    finally:
        client.kill()


# -- range formatting --------------------------------------------------------


@pytest.mark.parametrize(
    "start, end, lines",
    [
        ((2, 3), (2, 5), (3, 3)),
        ((2, 0), (3, 0), (3, 3)),  # whole-line selection: ends at the next line's start
        ((2, 0), (4, 1), (3, 5)),
        ((5, 0), (5, 0), (6, 6)),  # a cursor, no selection
        ((4, 2), (1, 0), (2, 5)),  # selected upwards
    ],
)
def test_a_selection_covers_the_lines_it_reaches_into(start, end, lines):
    from lsprotocol import types

    from zorbel.server import selected_lines

    selection = types.Range(start=types.Position(*start), end=types.Position(*end))
    assert selected_lines(selection) == lines


@needs_line_ranges
@pytest.mark.parametrize(
    "start, end, lines",
    [
        ((3, 2), (3, 4), (4, 4)),  # inside "mid = 3", the group's last line
        ((2, 0), (3, 0), (3, 3)),  # the whole line "long_name = 22", and no more
        ((7, 0), (7, 0), (8, 8)),  # an empty selection on "alpha = 1"
        ((4, 0), (4, 8), (5, 5)),  # "print(x)": a line that aligns with nothing
    ],
)
def test_range_formatting_aligns_the_groups_the_selection_touches(
    client, tmp_path, start, end, lines
):
    uri = client.open(tmp_path / "m.py", TWO_GROUPS)
    edits = client.format_range(uri, start, end)
    expected = zorbel.align(TWO_GROUPS, line_ranges=[lines])
    assert apply_edits(TWO_GROUPS, edits) == expected
    assert covered_line_indexes(edits) == changed_line_indexes(TWO_GROUPS, expected)


@needs_line_ranges
def test_range_formatting_in_the_middle_of_a_group_leaves_other_groups_alone(client, tmp_path):
    uri = client.open(tmp_path / "m.py", TWO_GROUPS)
    result = apply_edits(TWO_GROUPS, client.format_range(uri, (3, 3), (3, 5)))
    assert result.splitlines()[2:5] == ["    'x':         1,", "    'long_name': 22,", "    'mid':       3,"]
    assert result.splitlines()[9:] == ["alpha = 1", "b = 2"]


@needs_line_ranges
def test_range_formatting_of_a_document_that_does_not_parse(client, tmp_path):
    text = "T = {\n    'x': 1,\n    'long_name': 22,\n    'y': 3,\n}\ndef f(:\n"
    uri = client.open(tmp_path / "m.py", text)
    assert not client.format_range(uri, (0, 0), (4, 1))
    assert any("cannot parse" in message for message in client.messages())


# -- the command -------------------------------------------------------------


@pytest.mark.parametrize("args, code", [(["--help"], 0), (["--stdio", "x"], 2)])
def test_server_command_line(tmp_path, args, code):
    result = subprocess.run(
        [str(BIN / "zorbel"), "server", *args], cwd=tmp_path, capture_output=True,
        timeout=60, stdin=subprocess.DEVNULL,
    )
    assert result.returncode == code
    assert b"Traceback" not in result.stderr


def test_without_the_server_extra_the_command_says_what_to_install(tmp_path):
    script = textwrap.dedent(
        """
        import sys
        sys.modules["pygls"] = None  # as if the extra were not installed
        from zorbel.cli import main
        sys.exit(main(["server"]))
        """
    )
    result = subprocess.run([sys.executable, "-c", script], cwd=tmp_path,
                            capture_output=True, timeout=60)
    assert result.returncode == 2
    assert b"zorbel[server]" in result.stderr and b"Traceback" not in result.stderr


# -- real code -----------------------------------------------------------------


def _stdlib_sample(count):
    files = stdlib_files()
    step = max(1, len(files) // count)
    sample = []
    for path in files[::step]:
        text = read_source(path)
        if text is not None and text.strip():
            sample.append((path, text))
    return sample[:count]


def test_formatting_standard_library_files_gives_what_align_gives(client, tmp_path):
    from zorbel.editor import EditorSettings, FormatFailure, align_document

    compared = 0
    for index, (path, text) in enumerate(_stdlib_sample(40)):
        try:
            expected = align_document(text, None, EditorSettings())
        except FormatFailure:
            continue
        uri = client.open(tmp_path / f"f{index}.py", text)
        assert apply_edits(text, client.format(uri)) == expected, path
        compared += 1
    assert compared >= 30


def test_stdio_flag_that_some_clients_add_is_accepted(tmp_path):
    client = LspClient(tmp_path, [str(BIN / "zorbel"), "server", "--stdio"])
    try:
        client.initialize(tmp_path)
        assert client.close() == 0
    finally:
        client.kill()


def test_initialize_is_answered_before_the_protocol_library_is_loaded(tmp_path):
    # With pygls unimportable, the answer must still come out first.
    script = textwrap.dedent(
        """
        import io, json, sys
        sys.modules["pygls"] = None
        from zorbel.server_start import serve
        body = json.dumps({"jsonrpc": "2.0", "id": 7, "method": "initialize",
                           "params": {"processId": None, "rootUri": None,
                                      "capabilities": {}}}).encode()
        out = io.BytesIO()
        try:
            serve(io.BytesIO(b"Content-Length: %d\\r\\n\\r\\n" % len(body) + body), out)
        except ImportError:
            pass
        sys.stdout.buffer.write(out.getvalue())
        """
    )
    result = subprocess.run([sys.executable, "-c", script], cwd=tmp_path,
                            capture_output=True, timeout=60)
    _, _, body = result.stdout.partition(b"\r\n\r\n")
    answer = json.loads(body)
    assert answer["id"] == 7
    assert answer["result"]["capabilities"]["inlayHintProvider"] == {"resolveProvider": False}
    assert answer["result"]["serverInfo"]["name"] == "zorbel"
