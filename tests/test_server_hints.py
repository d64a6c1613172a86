"""Inlay hints: the alignment shown as virtual spaces, the file untouched.

Hints come from the aligner's own output (`zorbel.hints`); over JSON-RPC
they are LSP inlay hints at UTF-16 positions.  The property that ties them
to the aligner: on code without hand padding, inserting every hint's label
at its place gives exactly ``zorbel.align(text, fences=False)``.
"""
from __future__ import annotations

import concurrent.futures
import os

import pytest

import zorbel
from lsp_client import LspClient, apply_edits
from safe_corpus import read_source, stdlib_files
from zorbel.hints import Hint, apply_hints, inlay_hints, widened_gaps
from zorbel.mode import AlignKind, Mode, Style

# Inputs whose pep8 output is the same whatever the style's finer rules.
ASSIGNMENTS = "x = 1\nyyy = 2\nzz = 3\n"
# The default leaves assignments as written: these modes ask for them.
WITH_ASSIGN = (AlignKind.ASSIGN, AlignKind.KEY, AlignKind.ROW, AlignKind.COMMENT)
# A table the default aligns, and its aligned text.
TABLE = "T = {\n    'x': 1,\n    'yyy': 2,\n    'zz': 3,\n}\n"
TABLE_ALIGNED = "T = {\n    'x':   1,\n    'yyy': 2,\n    'zz':  3,\n}\n"
# Two lines: a section for the sections style, none for the default.
PAIR = "x = 1\nyyy = 2\n"
# The padding before the comment of the first line stands after two
# characters outside the BMP: two UTF-16 units each.
NON_BMP = 'a = "\U0001d518\U0001d518"  # one\nb = 22222222  # two\n'
HAND_ALIGNED = "x    = 1\nyyy = 2\n"  # the sections style narrows the first gap


@pytest.mark.parametrize(
    "old, new, gaps",
    [
        ("x = 1", "x   = 1", [(2, 2)]),
        ("a,b", "a, b", [(2, 1)]),
        ("x\t= 1", "x\t  = 1", [(2, 2)]),
        ("f(a)  # c", "f(a)    # c", [(6, 2)]),
        ("s = 'a  b'", "s  = 'a  b'", [(2, 1)]),
        ("x = 1", "x = 1", []),
        ("x    = 1", "x   = 1", None),  # narrowed
        ("x\t= 1", "x  = 1", None),  # a tab turned into spaces
        ("x = 1", "x = 2", None),  # other text
        ("x = 1", "x = 1 + 2", None),
    ],
)
def test_a_gap_can_only_widen(old, new, gaps):
    assert widened_gaps(old, new) == gaps


def test_a_section_the_style_would_narrow_gets_no_hints():
    text = HAND_ALIGNED + "\n" + PAIR
    assert inlay_hints(text, Mode(style=Style.SECTIONS), 0, 4) == [Hint(3, 2, 2)]


def test_only_the_lines_asked_for_get_hints():
    text = ASSIGNMENTS + "\n" + ASSIGNMENTS + "\n" + ASSIGNMENTS
    assert inlay_hints(text, Mode(align=WITH_ASSIGN), 4, 5) == [Hint(4, 2, 2)]
    assert inlay_hints(text, Mode(align=WITH_ASSIGN), 0, 99) == [
        Hint(line, column, spaces)
        for first in (0, 4, 8)
        for line, column, spaces in ((first, 2, 2), (first + 2, 3, 1))
    ]


def test_the_fence_setting_does_not_move_hints():
    assert inlay_hints(ASSIGNMENTS, Mode(fences=True, align=WITH_ASSIGN), 0, 1) == [Hint(0, 2, 2)]


# -- the property, on real code ------------------------------------------------


def _black_format(path):
    """Black's output for the file at `path`, or None where Black cannot take
    it (old syntax: not code for this test) or the file does not decode."""
    import black

    text = read_source(path)
    if text is None:
        return None
    try:
        return black.format_str(text, mode=black.Mode())
    except Exception:
        return None


def _black_formatted_sample():
    pytest.importorskip("black")
    files = stdlib_files()
    if os.environ.get("ZORBEL_HINTS_CORPUS") != "1":
        # One file in twenty; `make test-hints` (CI) takes every file, with
        # Black on every core since Black takes most of the time.
        formatted = map(_black_format, files[::20])
        yield from zip(files[::20], formatted)
        return
    with concurrent.futures.ProcessPoolExecutor(os.cpu_count()) as pool:
        yield from zip(files, pool.map(_black_format, files, chunksize=8))


def test_inserting_every_hint_gives_the_aligned_text_on_black_formatted_stdlib():
    compared = hinted = 0
    for path, text in _black_formatted_sample():
        if text is None:
            continue
        try:
            expected = zorbel.align(text, fences=False)
        except (ValueError, UnicodeDecodeError):
            continue
        hints = inlay_hints(text, Mode(style=Style.PEP8), 0, text.count("\n") + 1)
        assert apply_hints(text, hints) == expected, path
        compared += 1
        hinted += bool(hints)
    assert compared >= 50 and hinted >= 10, (compared, hinted)


# -- over JSON-RPC ---------------------------------------------------------------

NO_SERVER = "the server extra (pygls) is not installed"

SHOWS_HINTS = {"textDocument": {"inlayHint": {}},
               "workspace": {"inlayHint": {"refreshSupport": True}}}


def as_edits(hints):
    return [{"range": {"start": h["position"], "end": h["position"]}, "newText": h["label"]}
            for h in hints]


@pytest.fixture
def start(tmp_path):
    pytest.importorskip("pygls", reason=NO_SERVER)
    started = []

    def start_client(capabilities=SHOWS_HINTS, options=None, pyproject=None):
        if pyproject is not None:
            (tmp_path / "pyproject.toml").write_text(pyproject)
        client = LspClient(tmp_path)
        started.append(client)
        client.initialize(tmp_path, options, capabilities)
        return client

    yield start_client
    for client in started:
        assert client.close() == 0


def test_hints_at_utf16_positions_give_the_aligned_text(start, tmp_path):
    client = start()
    uri = client.open(tmp_path / "m.py", NON_BMP)
    hints = client.inlay_hints(uri, (0, 0), (2, 0))
    # After 'a = "', two characters of two units each, and '"  '.
    assert hints == [{"position": {"line": 0, "character": 12}, "label": " " * 4,
                      "paddingLeft": False, "paddingRight": False}]
    assert apply_edits(NON_BMP, as_edits(hints)) == zorbel.align(NON_BMP)


@pytest.mark.parametrize(
    "text",
    [
        "x = 1\n\x0c\nabc = 1\nbbbbbb = 2\n",
        *[f"x = 1  # one{separator}two\n\nabc = 1\nbbbbbb = 2\n"
          for separator in "\x0b\x0c\x1c\x1d\x1e\x85\u2028\u2029"],
        "x = 1\r\x0c\rabc = 1\rbbbbbb = 2\r",
    ],
)
def test_hints_stand_where_the_protocol_counts_lines(start, tmp_path, text):
    # Sections of two assignments line up in the sections style.
    (tmp_path / "pyproject.toml").write_text('[tool.zorbel]\nstyle = "sections"\n')
    expected = zorbel.align(text, style="sections")
    client = start()
    uri = client.open(tmp_path / "m.py", text)
    hints = client.inlay_hints(uri, (0, 0), (9, 0))
    assert [hint["position"] for hint in hints] == [{"line": 2, "character": len("abc ")}]
    assert apply_edits(text, as_edits(hints)) == expected != text
    # Formatting, of the whole text or of the lines of the hint, counts
    # lines the same way.
    assert apply_edits(text, client.format(uri)) == expected
    assert apply_edits(text, client.format_range(uri, (2, 0), (3, 0))) == apply_edits(
        text, as_edits(hints))


def test_hints_follow_the_changes_the_editor_sends(start, tmp_path):
    client = start()
    uri = client.open(tmp_path / "m.py", "x = 1\n")
    assert client.inlay_hints(uri, (0, 0), (1, 0)) == []
    client.change(uri, TABLE, 2)
    hints = client.inlay_hints(uri, (0, 0), (5, 0))
    assert apply_edits(TABLE, as_edits(hints)) == TABLE_ALIGNED


@pytest.mark.parametrize(
    "capabilities, options, pyproject, shown",
    [
        (SHOWS_HINTS, None, None, True),
        ({}, None, None, False),  # a client that cannot show them is not sent any
        ({}, {"zorbel": {"inlayHints": True}}, None, True),
        (SHOWS_HINTS, {"zorbel.inlayHints": False}, None, False),
        (SHOWS_HINTS, None, "[tool.zorbel]\ninlay-hints = false\n", False),
        (SHOWS_HINTS, {"zorbel": {"inlayHints": True}},
         "[tool.zorbel]\ninlay-hints = false\n", True),  # the editor's wins
    ],
)
def test_hints_are_on_where_the_client_shows_them_unless_settings_say(
    start, tmp_path, capabilities, options, pyproject, shown
):
    client = start(capabilities, options, pyproject)
    uri = client.open(tmp_path / "m.py", TABLE)
    assert bool(client.inlay_hints(uri, (0, 0), (2, 0))) is shown


def test_a_settings_change_asks_the_editor_for_the_hints_again(start, tmp_path):
    client = start()
    uri = client.open(tmp_path / "m.py", ASSIGNMENTS)
    client.notify("workspace/didChangeConfiguration",
                  {"settings": {"zorbel": {"inlayHints": False}}})
    assert client.inlay_hints(uri, (0, 0), (2, 0)) == []
    assert [r["method"] for r in client.server_requests] == ["workspace/inlayHint/refresh"]


def test_a_document_that_cannot_be_aligned_gets_no_hints_and_no_message(start, tmp_path):
    client = start()
    uri = client.open(tmp_path / "m.py", "x = (\n")
    assert client.inlay_hints(uri, (0, 0), (1, 0)) == []
    assert client.messages() == []


# -- the first answer, before the protocol library is loaded --------------------


@pytest.mark.parametrize(
    "capabilities",
    [
        {},
        SHOWS_HINTS,
        {"general": {"positionEncodings": ["utf-32", "utf-8"]},
         "textDocument": {"synchronization": {"willSave": True, "willSaveWaitUntil": False}}},
        {"general": {"positionEncodings": ["latin-1"]}},
    ],
)
def test_the_quick_initialize_answer_is_what_the_server_would_give(capabilities):
    pytest.importorskip("pygls", reason=NO_SERVER)
    from lsprotocol import types

    from zorbel.server import build_server
    from zorbel.server_start import initialize_result

    raw = {"processId": None, "rootUri": None, "capabilities": capabilities}
    server = build_server()
    protocol = server.protocol
    steps = protocol.lsp_initialize(protocol._converter.structure(raw, types.InitializeParams))
    handler, args, _ = next(steps)
    handler(*args)
    with pytest.raises(StopIteration) as done:
        steps.send(None)
    assert initialize_result(raw) == protocol._converter.unstructure(done.value.value)
