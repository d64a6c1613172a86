"""Every line keeps its own line ending, and lines end where Python ends them.

Python reads CR LF, a lone CR and LF each as the end of a line, in files and
in the text handed to `compile`.  `_zorbel.align` and `zorbel.align` split
lines the same way and give each output line the ending of the line it came
from, so bytes change only where lines are re-spaced; the command hands the
decoded text over as it is and compares what Python reads from the old bytes
with what it reads from the new ones.
"""
from __future__ import annotations

import re

import pytest

import _zorbel
import zorbel

from cli_helpers import run_zorbel

OFF = "#             fmt: off"
ON = "#             fmt: on"

STYLES = ("pep8", "grid")
# The cases below pin pairs of lines: the sections style aligns them.
PAIR_STYLES = ("sections", "grid")

# A line and its ending, as Python splits source.
LINE = re.compile(r"([^\r\n]*)(\r\n|\r|\n|\Z)")


def lines_and_endings(text):
    pairs = LINE.findall(text)
    if pairs and pairs[-1] == ("", ""):
        pairs.pop()
    return pairs


@pytest.mark.parametrize(
    "text, fences, expected",
    [
        pytest.param(
            'x = 1\r\ns = """a\r\r\nb"""\r\n', False, 'x = 1\r\ns = """a\r\r\nb"""\r\n',
            id="lone CR inside a string of a CR LF file",
        ),
        pytest.param("x = 1\rlong_name = 22\r", False, "x         = 1\rlong_name = 22\r", id="CR only"),
        pytest.param(
            "x = 1\r\nlong_name = 22\r\n", False, "x         = 1\r\nlong_name = 22\r\n", id="CR LF"
        ),
        pytest.param(
            "x = 1\nlong_name = 22\r\ny = 3\r", False, "x         = 1\nlong_name = 22\r\ny         = 3\r",
            id="mixed stay mixed",
        ),
        pytest.param("x = 1\nlong_name = 22", False, "x         = 1\nlong_name = 22", id="no final ending"),
        pytest.param("x = 1\n\nz = 2", False, "x = 1\n\nz = 2", id="blank line before an unended last line"),
        pytest.param("x = 1\r\r\n\n", False, "x = 1\r\r\n\n", id="blank lines keep their endings"),
        pytest.param(
            "x = 1\r\nlong_name = 22\r\n", True, f"{OFF}\r\nx         = 1\r\nlong_name = 22\r\n{ON}\r\n",
            id="fences take the endings of their neighbours",
        ),
        pytest.param(
            "x = 1\rlong_name = 22\n", True, f"{OFF}\rx         = 1\rlong_name = 22\n{ON}\n",
            id="fence next to a CR line and next to an LF line",
        ),
        pytest.param(
            "a = 0\r\nx = 1\r\nlong_name = 22", True,
            f"{OFF}\r\na         = 0\r\nx         = 1\r\nlong_name = 22\r\n{ON}",
            id="an unended last line gets an ending only because a fence follows",
        ),
        pytest.param(
            "if x: y = 1\r", False, f"{OFF}\rif x: y = 1\r{ON}\r", id="one-line statement fences",
        ),
        pytest.param(
            "z = 0\rif x: y = 1", False, f"z = 0\r{OFF}\rif x: y = 1\r{ON}",
            id="unended one-line statement borrows the ending before it",
        ),
        pytest.param("", False, "", id="empty"),
        pytest.param("\r\n", False, "\r\n", id="one empty CR LF line"),
    ],
)
@pytest.mark.parametrize("style", PAIR_STYLES)
def test_each_line_keeps_its_ending(text, fences, expected, style):
    if style == "sections" and OFF in expected and not fences:
        # The sections style copies a lone one-line statement as it stands.
        expected = text
    if style == "sections" and fences and expected.endswith(ON):
        # The sections style ends that fence too, with the ending before it, as
        # a second run would.
        before = expected[: -len(ON)]
        expected += before[len(before.rstrip("\r\n")):]
    assert _zorbel.align(text, fences=fences, style=style) == expected
    pairs = {"fence_style": "module", "fence_min_lines": 1}
    assert zorbel.align(text, fences=fences, style=style, **pairs) == expected


def test_align_is_a_module_function_with_keyword_only_fences():
    pair = "x = 1\nlong_name = 22\n"
    assert _zorbel.align(pair, style="sections") == "x         = 1\nlong_name = 22\n"
    with pytest.raises(TypeError):
        _zorbel.align("x = 1\n", True)  # type: ignore[misc]
    assert "ending" in _zorbel.align.__doc__


def test_the_class_keeps_its_line_feed_model(tok):
    # reformat_buffer still splits at line feeds only and joins with them.
    assert tok.reformat_buffer("x = 1\r\nlong_name = 22") == "x         = 1\nlong_name = 22\n"


@pytest.mark.parametrize("style", STYLES)
@pytest.mark.parametrize("ending", ["\r\n", "\r"])
@pytest.mark.parametrize("fences", [False, True])
def test_other_endings_align_as_line_feeds_do_over_the_standard_library(
    stdlib_sources, ending, fences, style
):
    """Real code nobody here wrote: the same file with every line feed turned
    into another ending aligns to the same lines with that ending."""
    checked = 0
    for path, text in stdlib_sources:
        if "\r" in text:
            continue
        expected = _zorbel.align(text, fences=fences, style=style).replace("\n", ending)
        assert _zorbel.align(text.replace("\n", ending), fences=fences, style=style) == expected, path
        checked += 1
    assert checked > 100


@pytest.mark.parametrize("style", STYLES)
def test_mixed_endings_come_back_line_by_line_over_the_standard_library(stdlib_sources, style):
    """Every output line has the ending of its source line: endings chosen
    per line (LF, CR, CR LF in turn, so that no CR meets the LF of an empty
    line after it) come back in the same order."""
    endings = ("\n", "\r", "\r\n")
    checked = 0
    for path, text in stdlib_sources[::7]:
        if "\r" in text:
            continue
        lines = text.split("\n")
        last = lines.pop()
        mixed = "".join(line + endings[i % 3] for i, line in enumerate(lines)) + last
        plain = _zorbel.align(text, style=style)
        result = _zorbel.align(mixed, style=style)
        got = lines_and_endings(result)
        assert [body for body, _ in got] == [body for body, _ in lines_and_endings(plain)], path
        if len(got) == len(lines) + (1 if last else 0):  # no fence lines were added
            assert [e for _, e in got] == [e for _, e in lines_and_endings(mixed)], path
        checked += 1
    assert checked > 20


@pytest.mark.parametrize(
    "before, after",
    [
        pytest.param(
            b'x = 1\r\ns = """a\r\r\nb"""\r\n', b'x = 1\r\ns = """a\r\r\nb"""\r\n',
            id="the string keeps both its line breaks",
        ),
        pytest.param(b"x = 1\rlong_name = 22\r", b"x         = 1\rlong_name = 22\r", id="CR only"),
        pytest.param(
            b"x = 1\nlong_name = 22\r\ns = '''\r\n'''\r", b"x         = 1\nlong_name = 22\r\ns = '''\r\n'''\r",
            id="mixed",
        ),
        pytest.param(b"x = 1\nlong_name = 22", b"x         = 1\nlong_name = 22", id="no final ending"),
        pytest.param(
            "# coding: latin-1\rname = 'café'\rlong_name = 'x'\r".encode("latin-1"),
            "# coding: latin-1\rname      = 'café'\rlong_name = 'x'\r".encode("latin-1"),
            id="CR only with a coding cookie",
        ),
    ],
)
def test_the_command_keeps_every_ending(tmp_path, before, after):
    target = tmp_path / "t.py"
    target.write_bytes(before)
    # Pairs of lines: the sections style aligns them.
    result = run_zorbel("--style", "sections", "t.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_bytes() == after
    assert run_zorbel("--style", "sections", "--check", "t.py", cwd=tmp_path).returncode == 0
    piped = run_zorbel("--style", "sections", "-", cwd=tmp_path, stdin=before)
    assert piped.returncode == 0, piped.stderr
    assert piped.stdout == after


def test_the_safety_net_reads_the_bytes_as_python_does(tmp_path, monkeypatch):
    """A step that turns a lone CR of a string into a line feed changes what
    Python reads nowhere, and one that drops it changes the program."""
    from zorbel import aligning, cli

    target = tmp_path / "t.py"
    source = b's = """a\r\r\nb"""\r\n'
    target.write_bytes(source)
    monkeypatch.chdir(tmp_path)

    monkeypatch.setattr(aligning, "align_source", lambda text, **kw: text.replace("\r\r\n", "\r\n"))
    assert cli.main(["--workers", "1", "t.py"]) == 123
    assert target.read_bytes() == source


@pytest.mark.parametrize("fences", [False, True])
def test_on_line_feeds_align_is_the_class_grouper_over_the_standard_library(
    tok, stdlib_sources, fences
):
    """On text of line feeds only, ending in one, align reads the lines the
    class's reformat_buffer reads and runs the same grouper."""
    checked = 0
    for path, text in stdlib_sources:
        if "\r" in text or not text.endswith("\n"):
            continue
        assert _zorbel.align(text, fences=fences, style="grid") == tok.reformat_buffer(
            text, fences
        ), path
        checked += 1
    assert checked > 100


@pytest.mark.parametrize("ending", ["\r\n", "\r"])
def test_black_fences_take_their_neighbours_endings(tmp_path, ending):
    target = tmp_path / "t.py"
    target.write_bytes(f"x = 1{ending}long_name = 22{ending}".encode())
    result = run_zorbel(
        "--style", "sections", "--fences", "--fence-style", "black", "--fence-min-lines", "1", "t.py",
        cwd=tmp_path,
    )
    assert result.returncode == 0, result.stderr
    assert target.read_bytes() == (
        f"# fmt: off{ending}# zorbel: aligned{ending}x         = 1{ending}long_name = 22{ending}"
        f"# fmt: on{ending}".encode()
    )


# One line without a break at the end, inside zorbel's own fence lines: the
# fence lines written again take the endings of those they replace.
@pytest.mark.parametrize("ending", ["\r\n", "\r"])
@pytest.mark.parametrize("fence_style", ["black", "module"])
@pytest.mark.parametrize("opening", [
    "# fmt: off\n# zorbel: aligned\n",
    "#             fmt: off\n",
])
def test_fence_lines_around_a_last_line_without_a_break_keep_the_texts_ending(
        opening, fence_style, ending):
    text = opening + "if x: return 1"
    aligned = zorbel.align(text, fences=True, fence_style=fence_style)
    assert "\n" in aligned
    assert zorbel.align(text.replace("\n", ending), fences=True, fence_style=fence_style) == (
        aligned.replace("\n", ending))
