"""Jupyter notebooks: code cells aligned, IPython lines kept, the JSON
written back byte for byte but for the sources that changed."""
from __future__ import annotations

import json

import pytest

import zorbel
from cli_helpers import ALIGNED, SOURCE, assert_clean_error, run_zorbel
from zorbel import safety
from zorbel.notebook import _serialise, align_cell, align_notebook, check_cell
from cli_helpers import align_sections, core_align_sections, run_sections


def aligner(text):
    return align_sections(text)  # pairs of lines align in the sections style


def code_cell(source, count=None):
    return {"cell_type": "code", "execution_count": count, "metadata": {},
            "outputs": [], "source": source}


def notebook(*cells, language="python"):
    return {
        "cells": list(cells),
        "metadata": {
            "kernelspec": {"display_name": "Python 3", "language": language, "name": "k"},
            "language_info": {"name": language},
        },
        "nbformat": 4,
        "nbformat_minor": 5,
    }


def lines(text):
    return text.splitlines(keepends=True)


# An IPython-style notebook: a markdown cell that must not move, magics,
# shell and help lines, a cell magic, source as lines and as one string.
NOTEBOOK = notebook(
    {"cell_type": "markdown", "metadata": {}, "source": ["# Résumé\n", "x = 1\n", "yyy = 2"]},
    code_cell(lines("%matplotlib inline\nimport os\n" + SOURCE + "!ls -l\nos?\n"
                    "files = !ls\nz = 3\nwww = 4"), 1),
    code_cell(lines("%%bash\n" + SOURCE)),
    code_cell("d = {\n    'a': 1,\n    'bbb': 2,\n}\n"),
    code_cell([]),
)


# Cells with IPython lines and a string whose lines look like code, and
# whose opening or closing line looks like help (it ends with "?").
STRINGS_AMONG_MAGICS = [
    '%load_ext sql\nprompt = """Shall we?\na = 1\nbbb = 2\n"""  # is this right?\n'
    'print(prompt)\n',
    '%matplotlib inline\nmsg = """Continue?\nwidth = 10\nheight = 200\n%d items""" % n\n',
    "!ls\nq = f" + "'" * 3 + "{x!r}?\nk = 1\nkkkk = 2\n" + "'" * 3 + "\n",
    "%time f()\nr = ('a?'\n     'b = 1')\nc = 1\ncccc = 2?\n",
]


@pytest.mark.parametrize(
    "cell, expected",
    [
        (SOURCE, ALIGNED),
        # IPython lines stay as they are; the lines around them align.
        ("%time f()\n" + SOURCE, "%time f()\n" + ALIGNED),
        # An IPython line ends a group, as a comment line does.
        ("x = 1\n!pip install x\nlong_name = 22\n", "x = 1\n!pip install x\nlong_name = 22\n"),
        ("if True:\n    %timeit g()\n    x = 1\n    long_name = 22\n",
         "if True:\n    %timeit g()\n    x         = 1\n    long_name = 22\n"),
        ("files = !ls\n" + SOURCE, "files = !ls\n" + ALIGNED),
        ("len?\n" + SOURCE, "len?\n" + ALIGNED),
        ("?len\n" + SOURCE, "?len\n" + ALIGNED),
        # Left as they are: a cell magic, a cell that is not Python even so,
        # and a line inside a string that only looks like help.
        ("%%timeit\n" + SOURCE, "%%timeit\n" + SOURCE),
        ("x = (\n" + SOURCE, "x = (\n" + SOURCE),
        ('s = """why?\n%not magic\n"""\n' + SOURCE, 's = """why?\n%not magic\n"""\n' + ALIGNED),
        *[(cell, cell) for cell in STRINGS_AMONG_MAGICS],
        # A magic after a string that spans lines is still a magic.
        ('%load_ext sql\ns = """a\n!b\n"""\n%time f()\n' + SOURCE,
         '%load_ext sql\ns = """a\n!b\n"""\n%time f()\n' + ALIGNED),
        # Inside brackets a line is not a magic: the cell is not Python.
        ("!ls\nf(\n%time\n)\n" + SOURCE, "!ls\nf(\n%time\n)\n" + SOURCE),
    ],
)
def test_a_cell_is_aligned_around_its_ipython_lines(cell, expected):
    result, _ = align_cell(cell, aligner)
    assert result == expected
    assert align_cell(result, aligner)[0] == result  # stable


@pytest.mark.parametrize("cell", STRINGS_AMONG_MAGICS[:2])
def test_the_cell_as_written_is_checked(cell):
    check_cell(cell, cell)
    # Padding inside the string is another program, whatever the lines
    # around it look like.
    padded = cell.replace("a = 1\n", "a   = 1\n").replace("width = 10", "width  = 10")
    with pytest.raises(safety.EquivalenceError, match="different program"):
        check_cell(cell, padded)
    with pytest.raises(safety.EquivalenceError, match="IPython lines"):
        check_cell(cell, cell.replace("%", "%  ", 1))


@pytest.mark.parametrize(
    "dump",
    [
        {"indent": 1, "ensure_ascii": False},  # as Jupyter writes
        {"indent": 2, "ensure_ascii": True},
        {"indent": "\t", "ensure_ascii": False},
        {"indent": 1, "ensure_ascii": False, "sort_keys": True},
    ],
)
@pytest.mark.parametrize("final", ["\n", ""])
def test_only_the_changed_sources_change_in_the_json(dump, final):
    data = (json.dumps(NOTEBOOK, separators=(",", ": "), **dump) + final).encode()
    result = align_notebook(data, aligner)
    assert [number for number, _, _ in result.cells] == [2, 4]
    expected = json.loads(data)
    expected["cells"][1]["source"] = lines(
        "%matplotlib inline\nimport os\n" + ALIGNED + "!ls -l\nos?\nfiles = !ls\n"
        "z   = 3\nwww = 4")
    expected["cells"][3]["source"] = "d = {\n    'a':   1,\n    'bbb': 2,\n}\n"
    assert result.data == (json.dumps(expected, separators=(",", ": "), **dump)
                           + final).encode()
    assert align_notebook(result.data, aligner).data == result.data  # stable


def test_a_notebook_with_crlf_line_ends_keeps_them():
    data = (json.dumps(NOTEBOOK, indent=1, ensure_ascii=False).replace("\n", "\r\n")
            + "\r\n").encode()
    result = align_notebook(data, aligner)
    assert [number for number, _, _ in result.cells] == [2, 4]
    assert b"\n" not in result.data.replace(b"\r\n", b"")
    assert len(result.data.splitlines()) == len(data.splitlines())


def test_a_notebook_written_by_nbformat_comes_back_byte_for_byte():
    nbformat = pytest.importorskip("nbformat")
    book = nbformat.v4.new_notebook()
    book.cells = [nbformat.v4.new_markdown_cell("Ünïcode *text*"),
                  nbformat.v4.new_code_cell("%load_ext autoreload\n" + SOURCE),
                  nbformat.v4.new_code_cell("print('é')")]
    book.metadata["kernelspec"] = {"name": "python3", "language": "python",
                                   "display_name": "Python 3"}
    data = nbformat.writes(book).encode("utf-8")
    # Written back unchanged, it is the same bytes.
    assert _serialise(json.loads(data), data)(json.loads(data)) == data
    result = align_notebook(data, aligner)
    assert [number for number, _, _ in result.cells] == [2]
    assert nbformat.writes(nbformat.reads(result.data.decode(), as_version=4)) \
        == result.data.decode()
    changed = [line for line in result.data.decode().splitlines()
               if line not in data.decode().splitlines()]
    assert len(changed) == 2 and '\\"x\\":         1' in changed[0]


# A notebook as nbformat 3 wrote it: its cells in worksheets.
NBFORMAT_3 = {
    "metadata": {"name": "old"},
    "nbformat": 3,
    "nbformat_minor": 0,
    "worksheets": [{"cells": [{"cell_type": "code", "collapsed": False,
                               "input": lines(SOURCE), "language": "python",
                               "metadata": {}, "outputs": []}],
                    "metadata": {}}],
}


def test_the_nbformat_version_is_read_as_a_number():
    data = json.dumps({**NOTEBOOK, "nbformat": "4"}, indent=1).encode()
    result = align_notebook(data, aligner)
    assert not result.skipped
    assert [number for number, _, _ in result.cells] == [2, 4]


# Spellings of the JSON that writing it back would change.
SPELLINGS_OF_ITS_OWN = [
    json.dumps(NOTEBOOK, indent=1).replace('"nbformat_minor": 5', '"nbformat_minor":5'),
    json.dumps(NOTEBOOK, indent=1).replace('"nbformat_minor": 5', '"nbformat_minor": 5e0'),
    json.dumps(NOTEBOOK, indent=1).replace('"# R', '"\\/ R'),
    json.dumps(NOTEBOOK, indent=1).replace('{\n "cells"', '{\n "cells": [],\n "cells"'),
]


@pytest.mark.parametrize(
    "data, why",
    [
        *[(data, "does not give its bytes") for data in SPELLINGS_OF_ITS_OWN],
        (json.dumps(notebook(code_cell(SOURCE), language="julia"), indent=1),
         "its language is julia"),
        (json.dumps({**notebook(code_cell(SOURCE)), "nbformat": 5}, indent=1), "nbformat 5"),
        (json.dumps(NBFORMAT_3, indent=1), "nbformat 3, not 4"),
        (json.dumps({**NBFORMAT_3, "nbformat": "3"}, indent=1), "nbformat 3, not 4"),
    ],
)
def test_a_notebook_left_as_it_is_is_skipped_not_aligned(tmp_path, data, why):
    path = tmp_path / "n.ipynb"
    path.write_text(data)
    for args in (["--check"], [], []):  # the last run: nothing was cached
        result = run_zorbel(*args, path, cwd=tmp_path)
        assert result.returncode == 0, result.stderr
        err = result.stderr.decode()
        assert why in err and "already aligned" not in err
        assert ("would be skipped" if args else "1 file skipped") in err
        assert path.read_text() == data


@pytest.mark.parametrize(
    "spell",
    [
        lambda book: json.dumps(book, separators=(",", ":")),  # minified
        lambda book: json.dumps(book, separators=(",", ":"), ensure_ascii=False) + "\n",
        lambda book: json.dumps(book) + " \n\n",  # on one line, white space after
        lambda book: json.dumps(book, indent=1) + "\n \n",
        lambda book: json.dumps(book, indent=0, ensure_ascii=False),
    ],
)
def test_a_notebook_keeps_its_own_spelling(spell):
    data = spell(NOTEBOOK).encode()
    result = align_notebook(data, aligner)
    assert not result.skipped
    assert [number for number, _, _ in result.cells] == [2, 4]
    expected = json.loads(data)
    for number, _, new in result.cells:
        expected["cells"][number - 1]["source"] = json.loads(result.data)["cells"][
            number - 1]["source"]
    assert result.data == spell(expected).encode()


# -- the command ------------------------------------------------------------


@pytest.fixture
def project(tmp_path):
    data = json.dumps(NOTEBOOK, indent=1, ensure_ascii=False) + "\n"
    (tmp_path / "book.ipynb").write_text(data, encoding="utf-8")
    (tmp_path / "mod.py").write_text(SOURCE)
    return tmp_path, data


def test_check_diff_and_write_treat_a_notebook_by_cell(project):
    folder, data = project
    checked = run_sections("--check", "book.ipynb", cwd=folder)
    assert checked.returncode == 1
    diff = run_sections("--diff", "book.ipynb", cwd=folder)
    headers = [line for line in diff.stdout.decode().splitlines() if line.startswith("---")]
    assert headers == ["--- book.ipynb:cell 2\t(original)", "--- book.ipynb:cell 4\t(original)"]
    assert '+    "x":         1,' in diff.stdout.decode()
    assert (folder / "book.ipynb").read_text(encoding="utf-8") == data
    assert run_sections("book.ipynb", cwd=folder).returncode == 0
    assert run_sections("--check", "book.ipynb", cwd=folder).returncode == 0


def test_a_string_among_magics_is_left_as_it_is(tmp_path):
    book = notebook(code_cell(lines(STRINGS_AMONG_MAGICS[0]), 1),
                    code_cell(STRINGS_AMONG_MAGICS[1], 2))
    data = json.dumps(book, indent=1) + "\n"
    (tmp_path / "strings.ipynb").write_text(data)
    result = run_zorbel("strings.ipynb", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert b"reformatted" not in result.stderr
    assert (tmp_path / "strings.ipynb").read_text() == data


def test_a_folder_search_includes_notebooks_unless_excluded(project):
    folder, _ = project
    found = run_sections("--check", ".", cwd=folder)
    assert b"book.ipynb" in found.stderr and b"mod.py" in found.stderr
    excluded = run_sections("--check", "--extend-exclude", r"\.ipynb$", ".", cwd=folder)
    assert b"book.ipynb" not in excluded.stderr and b"mod.py" in excluded.stderr


def test_standard_input_named_as_a_notebook(project):
    folder, data = project
    result = run_sections("--stdin-filename", "x.ipynb", "-", cwd=folder, stdin=data.encode())
    assert result.returncode == 0
    assert json.loads(result.stdout)["cells"][3]["source"] == (
        "d = {\n    'a':   1,\n    'bbb': 2,\n}\n")


@pytest.mark.parametrize(
    "text, message",
    [
        ("{not json", "not a notebook (invalid JSON"),
        ('{"cells": 3}', "not a notebook (no list of cells)"),
    ],
)
def test_a_broken_notebook_is_an_error(tmp_path, text, message):
    (tmp_path / "b.ipynb").write_text(text)
    result = run_sections("b.ipynb", cwd=tmp_path)
    assert result.returncode == 123
    assert message in assert_clean_error(result)


# -- the editor server ---------------------------------------------------------


def test_the_server_aligns_the_cells_of_a_notebook_it_is_sent(project):
    pytest.importorskip("pygls", reason="the server extra (pygls) is not installed")
    from lsp_client import LspClient, apply_edits

    folder, data = project
    client = LspClient(folder)
    try:
        client.initialize(folder)
        uri = client.open(folder / "book.ipynb", data)
        result = apply_edits(data, client.format(uri))
        assert result.encode() == align_notebook(data.encode(), zorbel.align).data
        assert result != data
        assert client.close() == 0
    finally:
        client.kill()


def test_the_server_aligns_a_notebook_cell_around_its_magics(tmp_path):
    pytest.importorskip("pygls", reason="the server extra (pygls) is not installed")
    from lsp_client import LspClient, apply_edits

    cell = "%time f()\n" + SOURCE
    uri = "vscode-notebook-cell:" + (tmp_path / "book.ipynb").as_posix() + "#W1sZmlsZQ%3D%3D"
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "python", "version": 1, "text": cell}})
        assert apply_edits(cell, client.format(uri)) == "%time f()\n" + ALIGNED
        assert client.close() == 0
    finally:
        client.kill()


def test_the_server_leaves_a_string_among_magics_as_it_is(tmp_path):
    pytest.importorskip("pygls", reason="the server extra (pygls) is not installed")
    from lsp_client import LspClient

    uri = "vscode-notebook-cell:" + (tmp_path / "book.ipynb").as_posix() + "#W1sZmlsZQ%3D%3D"
    client = LspClient(tmp_path)
    try:
        client.initialize(tmp_path)
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "python", "version": 1, "text": STRINGS_AMONG_MAGICS[1]}})
        assert not client.format(uri)
        assert client.close() == 0
    finally:
        client.kill()
