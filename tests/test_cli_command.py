"""The `zorbel` command, run as users run it, on files in a temporary folder."""
from __future__ import annotations

import os
import stat
import sys
from pathlib import Path

import pytest

from cli_helpers import assert_clean_error, run_zorbel
from cli_helpers import align_sections, core_align_sections, run_sections

# Assignments: the sections style aligns them (the default asks for tables).
SOURCE = "x = 1\nlong_name = 22\nyy = 3\n"
ALIGNED = "x         = 1\nlong_name = 22\nyy        = 3\n"

MODULE_OFF = "#             fmt: off"
MODULE_ON = "#             fmt: on"
DICT_SOURCE = 'COLORS = {\n    "red": 1,\n    "dark_blue": 22,\n}\n'
DICT_ALIGNED = 'COLORS = {\n    "red":       1,\n    "dark_blue": 22,\n}\n'
DICT_GRID = 'COLORS = {\n    "red"      : 1 ,\n    "dark_blue": 22,\n}\n'


def snapshot(path: Path):
    info = path.stat()
    return path.read_bytes(), info.st_ino, info.st_mtime_ns


# --- rewriting in place -----------------------------------------------------


@pytest.mark.parametrize(
    "style_args, dict_aligned", [([], DICT_ALIGNED), (["--style", "grid"], DICT_GRID)]
)
def test_rewrites_changed_files_in_place_and_leaves_aligned_ones_alone(
    tmp_path, style_args, dict_aligned
):
    (tmp_path / "pkg").mkdir()
    changed = tmp_path / "pkg" / "a.py"
    stubs = tmp_path / "pkg" / "b.pyi"
    same = tmp_path / "pkg" / "c.py"
    other = tmp_path / "pkg" / "notes.txt"
    changed.write_text(SOURCE)
    stubs.write_text(DICT_SOURCE)
    same.write_text(ALIGNED)
    other.write_text(SOURCE)
    before_same = snapshot(same)

    result = run_sections(*style_args, "pkg", cwd=tmp_path)

    assert result.returncode == 0, result.stderr
    assert changed.read_text() == ALIGNED
    assert stubs.read_text() == dict_aligned
    assert snapshot(same) == before_same  # not even rewritten
    assert other.read_text() == SOURCE
    err = result.stderr.decode().splitlines()
    assert err == [
        f"reformatted {os.path.join('pkg', 'a.py')}",
        f"reformatted {os.path.join('pkg', 'b.pyi')}",
        "2 files reformatted, 1 file left unchanged.",
    ]
    assert result.stdout == b""


def test_rewrite_keeps_permissions_and_leaves_no_temporary_file(tmp_path):
    target = tmp_path / "tool.py"
    target.write_text(SOURCE)
    target.chmod(0o751)
    result = run_sections("tool.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == ALIGNED
    assert stat.S_IMODE(target.stat().st_mode) == 0o751
    assert sorted(p.name for p in tmp_path.iterdir()) == ["tool.py"]


def test_symlinked_file_stays_a_link(tmp_path):
    (tmp_path / "real").mkdir()
    real = tmp_path / "real" / "a.py"
    real.write_text(SOURCE)
    link = tmp_path / "link.py"
    link.symlink_to(real)
    result = run_sections("link.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert link.is_symlink()
    assert real.read_text() == ALIGNED
    assert sorted(p.name for p in (tmp_path / "real").iterdir()) == ["a.py"]


@pytest.mark.parametrize(
    "flags, expected_err",
    [
        (["-q"], []),
        (["-v"], ["cache folder: {cache}", "reformatted a.py", "b.py already aligned",
                  "1 file reformatted, 1 file left unchanged."]),
    ],
)
def test_quiet_and_verbose(tmp_path, flags, expected_err):
    (tmp_path / "a.py").write_text(SOURCE)
    (tmp_path / "b.py").write_text(ALIGNED)
    cache = tmp_path / "cache"
    expected_err = [line.format(cache=cache) for line in expected_err]
    result = run_sections(*flags, "a.py", "b.py", cwd=tmp_path,
                        env={"ZORBEL_CACHE_DIR": str(cache)})
    assert result.returncode == 0
    assert result.stderr.decode().splitlines() == expected_err
    assert (tmp_path / "a.py").read_text() == ALIGNED


# Fence pairs in the module's spelling around every padded block, however few
# of its lines are padded.
MODULE_PAIRS = ["--fences", "--fence-style", "module", "--fence-min-lines", "1"]


def test_fences_option_fences_aligned_blocks(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections(*MODULE_PAIRS, "a.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "a.py").read_text() == (
        "#             fmt: off\n" + ALIGNED + "#             fmt: on\n"
    )


# --- --check and --diff -----------------------------------------------------


@pytest.mark.parametrize(
    "content, code, summary",
    [
        (SOURCE, 1, "1 file would be reformatted."),
        (ALIGNED, 0, "1 file would be left unchanged."),
    ],
)
def test_check_writes_nothing_and_reports_with_exit_code(tmp_path, content, code, summary):
    target = tmp_path / "a.py"
    target.write_text(content)
    before = snapshot(target)
    result = run_sections("--check", "a.py", cwd=tmp_path)
    assert result.returncode == code
    assert snapshot(target) == before
    assert result.stderr.decode().splitlines()[-1] == summary
    assert result.stdout == b""


def test_diff_prints_unified_diff_and_writes_nothing(tmp_path):
    target = tmp_path / "a.py"
    target.write_text("import os\n" + SOURCE)
    before = snapshot(target)
    result = run_zorbel("--diff", "--align", "assign", "a.py", cwd=tmp_path)
    assert result.returncode == 0  # as Black: --diff alone does not fail
    assert snapshot(target) == before
    assert result.stdout.decode().splitlines() == [
        "--- a.py\t(original)",
        "+++ a.py\t(aligned)",
        "@@ -1,4 +1,4 @@",
        " import os",
        "-x = 1",
        "+x         = 1",
        " long_name = 22",
        "-yy = 3",
        "+yy        = 3",
    ]
    assert "would reformat a.py" in result.stderr.decode()


@pytest.mark.parametrize("source, body", [
    # Form feeds and Unicode line separators inside a line do not end it.
    *[pytest.param(f'x = "{c}"\nlong_name = 22\n',
                   f'-x = "{c}"\n+x         = "{c}"\n long_name = 22\n', id=repr(c))
      for c in ("\x0c", "\x1c", "\u2028")],
    pytest.param("x = 1\nlong_name = 22",
                 "-x = 1\n+x         = 1\n long_name = 22\n\\ No newline at end of file\n",
                 id="no final line break"),
    pytest.param("x = 1\rlong_name = 22\r",
                 "-x = 1\r\n+x         = 1\r\n long_name = 22\r\n", id="cr"),
])
def test_diff_lines_end_where_python_ends_them(tmp_path, source, body):
    (tmp_path / "a.py").write_bytes(source.encode())
    result = run_sections("--diff", "a.py", cwd=tmp_path)
    out = result.stdout.decode()
    assert out == "--- a.py\t(original)\n+++ a.py\t(aligned)\n@@ -1,2 +1,2 @@\n" + body


def test_diff_with_check_fails_and_color_colours(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("--diff", "--check", "--color", "a.py", cwd=tmp_path)
    assert result.returncode == 1
    out = result.stdout.decode()
    assert "\033[31m-x = 1\033[0m" in out
    assert "\033[32m+x         = 1\033[0m" in out
    assert (tmp_path / "a.py").read_text() == SOURCE


# --- standard input ---------------------------------------------------------


@pytest.mark.parametrize(
    "flags, code, stdout",
    [
        ([], 0, ALIGNED.encode()),
        (["--check"], 1, b""),
        (MODULE_PAIRS, 0, ("#             fmt: off\n" + ALIGNED + "#             fmt: on\n").encode()),
    ],
)
def test_stdin_to_stdout(tmp_path, flags, code, stdout):
    result = run_sections(*flags, "-", cwd=tmp_path, stdin=SOURCE.encode())
    assert result.returncode == code, result.stderr
    assert result.stdout == stdout


def test_stdin_keeps_crlf(tmp_path):
    result = run_sections("-", cwd=tmp_path, stdin=SOURCE.replace("\n", "\r\n").encode())
    assert result.stdout == ALIGNED.replace("\n", "\r\n").encode()


# --- what a file had, it keeps ----------------------------------------------


@pytest.mark.parametrize(
    "before, after",
    [
        pytest.param(
            SOURCE.replace("\n", "\r\n").encode(),
            ALIGNED.replace("\n", "\r\n").encode(),
            id="crlf",
        ),
        pytest.param(
            "# -*- coding: latin-1 -*-\nname = 'café'\nlong_name = 'señor'\n".encode("latin-1"),
            "# -*- coding: latin-1 -*-\nname      = 'café'\nlong_name = 'señor'\n".encode("latin-1"),
            id="latin-1 cookie",
        ),
        pytest.param(
            ("\ufeff" + "name = 'é'\nlong_name = 'ü'\n").encode("utf-8"),
            ("\ufeff" + "name      = 'é'\nlong_name = 'ü'\n").encode("utf-8"),
            id="utf-8 bom",
        ),
        pytest.param(
            "# coding: latin-1\r\nname = 'café'\r\nlong_name = 'x'\r\n".encode("latin-1"),
            "# coding: latin-1\r\nname      = 'café'\r\nlong_name = 'x'\r\n".encode("latin-1"),
            id="latin-1 and crlf",
        ),
    ],
)
def test_encoding_and_line_endings_are_kept(tmp_path, before, after):
    target = tmp_path / "a.py"
    target.write_bytes(before)
    result = run_sections("a.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_bytes() == after
    # and a second run finds nothing to do
    again = run_sections("--check", "a.py", cwd=tmp_path)
    assert again.returncode == 0, again.stderr


def test_latin1_diff_is_readable(tmp_path):
    target = tmp_path / "a.py"
    target.write_bytes("# coding: latin-1\nname = 'café'\nlong_name = 'x'\n".encode("latin-1"))
    result = run_sections("--diff", "a.py", cwd=tmp_path)
    assert "+name      = 'café'" in result.stdout.decode("utf-8")


# --- discovery and configuration --------------------------------------------


def make_tree(root: Path, folders):
    for folder in folders:
        (root / folder).mkdir(parents=True, exist_ok=True)
        (root / folder / "m.py").write_text(SOURCE)


def aligned_folders(root: Path, folders):
    return sorted(f for f in folders if (root / f / "m.py").read_text() == ALIGNED)


DEFAULT_SKIPPED = [".git", ".venv", "venv", "__pycache__", "build", "dist", ".tox",
                   ".nox", "node_modules", "pkg.egg-info", "src/.hidden"]


def test_default_excludes_skip_build_and_virtualenv_folders(tmp_path):
    folders = ["src", "src/sub", "tests"] + DEFAULT_SKIPPED
    make_tree(tmp_path, folders)
    result = run_sections(".", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert aligned_folders(tmp_path, folders) == ["src", "src/sub", "tests"]


@pytest.mark.parametrize(
    "flags, pyproject, expected",
    [
        (["--exclude", "/generated/"], None, ["build", "src"]),
        (["--extend-exclude", "generated"], None, ["src"]),
        ([], '[tool.zorbel]\nextend-exclude = "/generated/"\n', ["src"]),
        ([], '[tool.zorbel]\nexclude = "^/src/"\n', ["build", "generated"]),
        # the command line wins over the file
        (["--exclude", "/build/"], '[tool.zorbel]\nexclude = "^/src/"\n', ["generated", "src"]),
    ],
)
def test_exclude_patterns_from_command_line_and_pyproject(tmp_path, flags, pyproject, expected):
    folders = ["src", "generated", "build"]
    make_tree(tmp_path, folders)
    if pyproject:
        (tmp_path / "pyproject.toml").write_text(pyproject)
    result = run_sections(*flags, ".", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert aligned_folders(tmp_path, folders) == expected


def test_explicitly_named_file_is_taken_even_when_excluded(tmp_path):
    make_tree(tmp_path, ["build"])
    result = run_sections(os.path.join("build", "m.py"), cwd=tmp_path)
    assert result.returncode == 0
    assert (tmp_path / "build" / "m.py").read_text() == ALIGNED


@pytest.mark.parametrize(
    "table, flags, fenced",
    [
        ("fences = true", [], True),
        ("fences = true", ["--no-fences"], False),
        ("fences = false", ["--fences"], True),
    ],
)
def test_pyproject_fences_setting(tmp_path, table, flags, fenced):
    project = tmp_path / "project"
    make_tree(project, ["src"])
    (project / "pyproject.toml").write_text(
        f"[project]\nname = 'x'\n\n[tool.zorbel]\n{table}\nfence-style = 'module'\nfence-min-lines = 1\n"
    )
    # run from elsewhere: the nearest pyproject.toml above the files counts
    result = run_sections(*flags, project / "src", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    text = (project / "src" / "m.py").read_text()
    assert ("fmt: off" in text) is fenced
    assert ALIGNED in text


STYLE_SOURCE = "x = foo(a, b=1)\nyyy = foo(aa, b=22)\n"
STYLE_PEP8 = "x   = foo(a, b=1)\nyyy = foo(aa, b=22)\n"
STYLE_GRID = "x   = foo(a , b = 1 )\nyyy = foo(aa, b = 22)\n"


@pytest.mark.parametrize(
    "table, flags, expected",
    [
        ("", [], STYLE_SOURCE),  # two lines are no table for the default
        ("", ["--style", "sections"], STYLE_PEP8),
        ("style = 'grid'", [], STYLE_GRID),
        ("style = 'grid'", ["--style", "sections"], STYLE_PEP8),
        ("style = 'sections'", ["--style", "grid"], STYLE_GRID),
        ("style = 'sections'", MODULE_PAIRS, f"{MODULE_OFF}\n{STYLE_PEP8}{MODULE_ON}\n"),
    ],
)
def test_style_from_pyproject_and_command_line_and_check_passes_after_a_run(
    tmp_path, table, flags, expected
):
    (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\n{table}\n")
    target = tmp_path / "m.py"
    target.write_text(STYLE_SOURCE)
    result = run_zorbel(*flags, "m.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == expected
    check = run_zorbel("--check", *flags, "m.py", cwd=tmp_path)
    assert check.returncode == 0, check.stderr


def test_check_passes_after_a_grid_run_on_a_file_the_module_regroups(tmp_path):
    # One pass of the module aligns the first two lines; the padded first
    # line then reaches the third, which a second pass would pull in.
    target = tmp_path / "m.py"
    target.write_text("x = 1\nyyyyyyyyyy = 2\nzz = 33333333333\n")
    assert run_sections("--style", "grid", "m.py", cwd=tmp_path).returncode == 0
    assert target.read_text() == "x          = 1\nyyyyyyyyyy = 2\nzz         = 33333333333\n"
    assert run_sections("--style", "grid", "--check", "m.py", cwd=tmp_path).returncode == 0


@pytest.mark.parametrize(
    "table, flags, opening, closing",
    [
        ("fence-style = 'black'", [], "# fmt: off\n# zorbel: aligned", "# fmt: on"),
        (
            "fence-style = 'black'",
            ["--fence-style", "module"],
            "#             fmt: off",
            "#             fmt: on",
        ),
        (
            "fence-style = 'module'",
            ["--fence-style", "black"],
            "# fmt: off\n# zorbel: aligned",
            "# fmt: on",
        ),
    ],
)
def test_fence_style_from_pyproject_and_command_line(tmp_path, table, flags, opening, closing):
    (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\nfences = true\nfence-min-lines = 1\n{table}\n")
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections(*flags, "a.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "a.py").read_text() == f"{opening}\n{ALIGNED}{closing}\n"


def test_black_style_also_spells_the_fences_of_one_line_statements(tmp_path):
    # The grid style fences a one-line compound statement even without --fences.
    source = "def f(x):\n    if x: return 1\n    return 2\n"
    (tmp_path / "a.py").write_text(source)
    result = run_sections(
        "--style", "grid", "--fence-style", "black", "-", cwd=tmp_path, stdin=source.encode()
    )
    assert result.stdout.decode() == (
        "def f(x):\n    # fmt: off\n    # zorbel: aligned\n    if x: return 1\n"
        "    # fmt: on\n    return 2\n"
    )


GRID_FENCED = "#             fmt: off\nx         = 1\nlong_name = 22\n#             fmt: on\n"


@pytest.mark.parametrize(
    "table, flags, message",
    [
        ("", ["--style", "grid", "--no-fences"], "--no-fences does not apply to --style grid"),
        ("style = 'grid'\nfences = false", [], "--no-fences does not apply to --style grid"),
        ("fences = false", ["--style", "grid"], "--no-fences does not apply"),
        ("", ["--style", "grid", "--fences", "--fence-style", "skip"],
         "--fence-style skip does not apply to --style grid"),
        ("fence-style = 'skip'", ["--style", "grid"], "--fence-style skip does not apply"),
    ],
)
def test_grid_refuses_what_it_cannot_honour(tmp_path, table, flags, message):
    (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\n{table}\n")
    (tmp_path / "a.py").write_text(GRID_FENCED)
    result = run_zorbel(*flags, "a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert message in assert_clean_error(result)
    assert (tmp_path / "a.py").read_text() == GRID_FENCED


@pytest.mark.parametrize(
    "flags, expected",
    [
        ([], GRID_FENCED),  # kept
        (["--fences"], GRID_FENCED),
        (["--fences", "--fence-style", "module"], GRID_FENCED),
        (["--fences", "--fence-style", "black"],
         "# fmt: off\n# zorbel: aligned\nx         = 1\nlong_name = 22\n# fmt: on\n"),
    ],
)
def test_grid_honours_the_fence_settings_it_accepts(tmp_path, flags, expected):
    source = "x = 1\nlong_name = 22\n"
    result = run_zorbel("--style", "grid", *flags, "-", cwd=tmp_path,
                        stdin=(source if flags else GRID_FENCED).encode())
    assert result.returncode == 0, result.stderr
    assert result.stdout.decode() == expected
    assert "--no-fences and --fence-style skip are refused" in " ".join(
        run_zorbel("--help", cwd=tmp_path).stdout.decode().split())


@pytest.mark.parametrize(
    "table, message",
    [
        ("fences = 'yes'", "fences must be a bool"),
        ("fence-style = 'ruff'", "fence-style must be one of"),
        ("style = 'wide'", "style must be one of pep8, sections, grid"),
        ("style = 1", "style must be one of"),
        ("colour = true", "unknown key 'colour'"),
        ("exclude = '('", "invalid regular expression for exclude"),
        ("fences = [", "cannot parse"),
    ],
)
def test_bad_pyproject_is_a_usage_error(tmp_path, table, message):
    (tmp_path / "pyproject.toml").write_text(f"[tool.zorbel]\n{table}\n")
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert message in assert_clean_error(result)
    assert (tmp_path / "a.py").read_text() == SOURCE


# --- errors -----------------------------------------------------------------


def test_missing_path_is_an_error_and_nothing_is_done(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("a.py", "nowhere.py", cwd=tmp_path)
    assert result.returncode == 2
    err = assert_clean_error(result)
    assert err == "error: no such file or directory: nowhere.py\n"
    assert (tmp_path / "a.py").read_text() == SOURCE


def test_directory_without_python_files_is_a_note(tmp_path):
    (tmp_path / "docs").mkdir()
    (tmp_path / "docs" / "index.md").write_text("# hi\n")
    result = run_sections("docs", cwd=tmp_path)
    assert result.returncode == 0
    assert "note: no Python files found in docs" in result.stderr.decode()


def test_no_paths_is_nothing_to_do(tmp_path):
    result = run_sections(cwd=tmp_path)
    assert result.returncode == 0
    assert "Nothing to do" in result.stderr.decode()


def test_unreadable_file_fails_others_go_on(tmp_path):
    (tmp_path / "pkg").mkdir()
    (tmp_path / "pkg" / "a.py").write_text(SOURCE)
    # Named, as a walk skips a link to nothing.
    (tmp_path / "broken.py").symlink_to(tmp_path / "gone.py")
    result = run_sections("pkg", "broken.py", cwd=tmp_path)
    assert result.returncode == 123
    err = assert_clean_error(result)
    assert "error: cannot format broken.py: cannot read:" in err
    assert "1 file reformatted, 1 file failed to reformat." in err
    assert (tmp_path / "pkg" / "a.py").read_text() == ALIGNED


@pytest.mark.skipif(
    sys.platform == "win32" or os.geteuid() == 0, reason="root reads any file"
)
def test_file_without_read_permission_fails(tmp_path):  # pragma: no cover - not as root
    target = tmp_path / "a.py"
    target.write_text(SOURCE)
    target.chmod(0)
    result = run_sections("a.py", cwd=tmp_path)
    assert result.returncode == 123
    assert "cannot read: Permission denied" in assert_clean_error(result)


@pytest.mark.parametrize(
    "data, message",
    [
        (b"x = '\xe9t\xe9'\ny = 2\n", "cannot format a.py: cannot decode: invalid or missing encoding"),
        (b"y = 1\nz = 2\nx = '\xe9'\n", "cannot decode byte 0xe9 on line 3 as utf-8"),
        (b"# coding: klingon\nx = 1\n", "unknown encoding"),
        (b"\xef\xbb\xbf# coding: latin-1\nx = 1\n", "encoding problem"),
        (b"# coding: undefined\nx = 1\n", "cannot decode as undefined: undefined encoding"),
    ],
    ids=["bad utf-8 in first lines", "bad utf-8 later", "unknown cookie", "bom and cookie disagree",
         "a codec that decodes nothing"],
)
def test_undecodable_file_fails_and_is_untouched(tmp_path, data, message):
    target = tmp_path / "a.py"
    target.write_bytes(data)
    result = run_sections("a.py", cwd=tmp_path)
    assert result.returncode == 123
    err = assert_clean_error(result)
    assert message in err
    assert len([line for line in err.splitlines() if line.startswith("error:")]) == 1
    assert target.read_bytes() == data


# Neither Python's grammar nor its tokenizer reads it.
UNPARSABLE = "a = 1\nbb = 2\nprint 'hi\n"


@pytest.mark.parametrize(
    "args, text, start, end",
    [
        # The reason and column are the interpreter's own, which differ between versions.
        (["--verify", "tree"], UNPARSABLE, "error: cannot parse a.py:3:", ": print 'hi"),
        ([], UNPARSABLE, "error: cannot parse a.py:3:", ": print 'hi"),
        # The column is the interpreter's own, which differs between versions.
        ([], "a = 1\nbb = 2\n\n    x = (\n", "error: cannot parse a.py:4:", ": x = ("),
        (["--verify", "tree"], "a = 1\nbb = 2\n\n    x = (\n", "error: cannot parse a.py:4:",
         ": x = ("),
    ],
)
def test_unparsable_file_is_reported_with_its_place_and_text_and_left_alone(
    tmp_path, args, text, start, end
):
    target = tmp_path / "a.py"
    target.write_text(text)
    result = run_sections(*args, "a.py", cwd=tmp_path)
    assert result.returncode == 123
    err = assert_clean_error(result)
    assert err.splitlines()[0].startswith(start) and err.splitlines()[0].endswith(end)
    assert target.read_text() == text


# Texts Python's tokenizer rejects although the aligner has nothing to change
# in them, with the line the message names.
UNREADABLE_BUT_ALIGNED = [
    pytest.param("x = (\nyyy = 2\nz = 3\n", 1, id="unclosed-bracket-at-the-end"),
    pytest.param("a = 1\nb = 'abc\n", 2, id="unterminated-string"),
    pytest.param('a = 1\ns = """abc\n\n', 2, id="unterminated-triple-quoted-string"),
    pytest.param("if a:\n        b = 1\n    c = 2\n", 3, id="unindent-matching-no-level"),
    pytest.param("def f(\n    a,\n", 1, id="unclosed-signature"),
]


@pytest.mark.parametrize("text, line", UNREADABLE_BUT_ALIGNED)
@pytest.mark.parametrize("flags", [["--check"], ["--diff"], [], ["--verify", "tree"]])
def test_text_python_cannot_tokenize_fails_even_when_nothing_would_change(
    tmp_path, text, line, flags
):
    target = tmp_path / "a.py"
    target.write_text(text)
    for _ in range(2):  # the cache must not hide it on a second run
        result = run_zorbel(*flags, "a.py", cwd=tmp_path)
        assert result.returncode == 123
        err = assert_clean_error(result)
        assert err.splitlines()[0].startswith(f"error: cannot parse a.py:{line}:"), err
        assert err.splitlines()[-1].endswith("1 file would fail to reformat."
                                             if flags[:1] in (["--check"], ["--diff"])
                                             else "1 file failed to reformat.")
        assert result.stdout == b""
    assert target.read_text() == text


@pytest.mark.parametrize("text, line", UNREADABLE_BUT_ALIGNED)
def test_standard_input_that_python_cannot_tokenize_is_named_by_its_filename(
    tmp_path, text, line
):
    result = run_zorbel("--check", "--stdin-filename", "pkg/mod.py", "-",
                        cwd=tmp_path, stdin=text.encode())
    assert result.returncode == 123
    assert assert_clean_error(result).startswith(f"error: cannot parse pkg/mod.py:{line}:")
    written = run_zorbel("-", cwd=tmp_path, stdin=text.encode())
    assert written.returncode == 123 and written.stdout == b""
    assert assert_clean_error(written).startswith(f"error: cannot parse <stdin>:{line}:")


@pytest.mark.parametrize("target_version", ["py38", "py311", "py312", "py313"])
def test_unreadable_text_under_a_newer_target_is_placed_by_the_tokenizer(
    tmp_path, target_version
):
    # A 3.10 interpreter cannot parse for 3.12 or 3.13: the core's tokenizer
    # names the line; under older targets the interpreter does.
    (tmp_path / "a.py").write_text("a = 1\nb = f'abc\n")
    result = run_zorbel("--check", "--target-version", target_version, "a.py", cwd=tmp_path)
    assert result.returncode == 123
    assert assert_clean_error(result).startswith("error: cannot parse a.py:2")


def test_the_tokenizer_pass_accepts_every_aligned_standard_library_file(tmp_path):
    # Already aligned files take the extra pass: none of them may fail it.
    import shutil
    import sysconfig

    stdlib = Path(sysconfig.get_paths()["stdlib"])
    for name in ("argparse.py", "tokenize.py", "dataclasses.py", "enum.py", "typing.py"):
        shutil.copy(stdlib / name, tmp_path / name)
    assert run_zorbel(".", cwd=tmp_path).returncode == 0
    result = run_zorbel("--check", "--no-cache", ".", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    # Each one cut inside an open bracket is then reported.
    for path in tmp_path.glob("*.py"):
        path.write_text(path.read_text() + "\nunclosed = call(\n")
    result = run_zorbel("--check", "--no-cache", ".", cwd=tmp_path)
    assert result.returncode == 123
    assert result.stderr.decode().count("error: cannot parse") == 5


def test_code_with_python_tokens_is_aligned_even_where_the_grammar_rejects_it(tmp_path):
    # The tokens stay the same, so the (broken) program stays the same; only
    # --verify tree asks the interpreter's grammar too.
    target = tmp_path / "a.py"
    target.write_text("a = 1\nbb = 2\nprint 'hi'\n")
    assert run_sections("a.py", cwd=tmp_path).returncode == 0
    assert target.read_text() == "a  = 1\nbb = 2\nprint 'hi'\n"


def test_fast_aligns_an_unparsable_file_anyway(tmp_path):
    target = tmp_path / "a.py"
    target.write_text(UNPARSABLE)
    result = run_sections("--fast", "a.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == "a  = 1\nbb = 2\nprint 'hi\n"


@pytest.mark.parametrize("flags", [["--workers", "0"], ["--fence-style", "ruff"], ["--nope"]])
def test_bad_options_are_usage_errors(tmp_path, flags):
    result = run_sections(*flags, ".", cwd=tmp_path)
    assert result.returncode == 2
    assert_clean_error(result)


# --- many files -------------------------------------------------------------


def test_parallel_run_reports_in_a_stable_order(tmp_path):
    names = [f"m{i:02d}.py" for i in range(24)]
    for i, name in enumerate(names):
        # every third file is already aligned, one does not parse
        (tmp_path / name).write_text(ALIGNED if i % 3 == 0 else SOURCE)
    (tmp_path / names[7]).write_text(UNPARSABLE)
    serial = run_sections("--check", "--workers", "1", ".", cwd=tmp_path)
    parallel = run_sections("--check", "--workers", "4", ".", cwd=tmp_path)
    assert serial.returncode == parallel.returncode == 123
    assert parallel.stderr == serial.stderr
    lines = parallel.stderr.decode().splitlines()
    reported = [line.split()[-1] for line in lines if line.startswith("would reformat")]
    assert reported == [os.path.join(".", n) for i, n in enumerate(names) if i % 3 and i != 7]
    assert lines[-1] == ("15 files would be reformatted, 8 files would be left unchanged, "
                         "1 file would fail to reformat.")

    written = run_sections("--workers", "3", ".", cwd=tmp_path)
    assert written.returncode == 123
    assert all((tmp_path / n).read_text() == ALIGNED for i, n in enumerate(names) if i != 7)


def test_python_dash_m_runs_the_same_command(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("--check", "a.py", cwd=tmp_path,
                        command=[sys.executable, "-m", "zorbel"])
    assert result.returncode == 1
    assert "would reformat a.py" in result.stderr.decode()


def test_help_shows_the_fence_spellings_as_written_and_each_default_once():
    import io
    from contextlib import redirect_stdout

    from zorbel.cli import build_parser

    with redirect_stdout(io.StringIO()) as out:
        with pytest.raises(SystemExit):
            build_parser().parse_args(["--help"])
    text = out.getvalue()
    assert "'#             fmt: off'" in text and "'#             fmt: on'" in text
    assert "'# fmt: off'" in text
    assert "(default: False)" not in text and "(default: None)" not in text
    assert "as the module does" not in text


def test_help_for_the_line_length_names_every_table_it_is_read_from():
    import io
    from contextlib import redirect_stdout

    from zorbel.cli import build_parser

    with redirect_stdout(io.StringIO()) as out:
        with pytest.raises(SystemExit):
            build_parser().parse_args(["--help"])
    # argparse wraps the help: read it as one line
    text = " ".join(out.getvalue().split())
    start = text.index("--line-length N no line")  # past the usage line
    described = text[start:text.index(" --", start + 1)]
    for table in ("[tool.zorbel]", "[tool.black]", "[tool.ruff]"):
        assert table in described, described
    assert described.index("[tool.zorbel]") < described.index("[tool.black]")


def _code_cell(source: str) -> dict:
    return {"cell_type": "code", "metadata": {}, "execution_count": None, "outputs": [],
            "source": source.splitlines(True)}


@pytest.mark.parametrize("last_cell_ends_its_line, marks", [(False, 1), (True, 0)])
def test_a_notebooks_diff_marks_a_last_line_without_ending_once(
    tmp_path, last_cell_ends_its_line, marks
):
    import json

    # The last line is the widest: it stays as it is.
    source = "x = 1\nyy = 3\nlong_name = 22\n"
    cells = [_code_cell(source.rstrip("\n")) for _ in range(3)]
    if last_cell_ends_its_line:
        cells[-1] = _code_cell(source)
    book = {"cells": cells, "metadata": {}, "nbformat": 4, "nbformat_minor": 5}
    (tmp_path / "n.ipynb").write_text(json.dumps(book, indent=1) + "\n")
    result = run_sections("--diff", "n.ipynb", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.decode().splitlines()
    assert sum(line.startswith("--- n.ipynb:cell") for line in lines) == 3
    assert lines.count("\\ No newline at end of file") == marks
    if marks:
        assert lines[-1] == "\\ No newline at end of file"
    # every hunk still reads as a diff: lines of context, removed or added
    assert all(line[:1] in " -+@\\" for line in lines)


LENGTH_SOURCE = "x = 1\nyyyy = 2\n"
LENGTH_ALIGNED = "x    = 1\nyyyy = 2\n"  # 8 columns wide


@pytest.mark.parametrize(
    "pyproject, flags, aligned",
    [
        ("", [], True),  # 88
        ("[tool.zorbel]\nline-length = 7\n", [], False),
        ("[tool.zorbel]\nline-length = 8\n", [], True),
        ("[tool.zorbel]\nline-length = 100\n", ["--line-length", "7"], False),
        ("[tool.zorbel]\nline-length = 7\n", ["--line-length=8"], True),
        ("[tool.black]\nline-length = 7\n", [], False),
        ("[tool.ruff]\nline-length = 7\n", [], False),
        ("[tool.black]\nline-length = 8\n[tool.ruff]\nline-length = 7\n", [], True),
        ("[tool.zorbel]\nline-length = 8\n[tool.black]\nline-length = 7\n", [], True),
        ("[tool.zorbel]\nstyle = 'pep8'\n[tool.ruff]\nline-length = 7\n", [], False),
    ],
)
def test_line_length_from_command_line_zorbel_black_or_ruff(tmp_path, pyproject, flags, aligned):
    (tmp_path / "pyproject.toml").write_text(pyproject)
    target = tmp_path / "m.py"
    target.write_text(LENGTH_SOURCE)
    result = run_sections(*flags, "m.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == (LENGTH_ALIGNED if aligned else LENGTH_SOURCE)


@pytest.mark.parametrize(
    "pyproject, flags, message",
    [
        ("[tool.zorbel]\nline-length = 0\n", [], "line-length must be at least 1"),
        ("[tool.zorbel]\nline-length = '88'\n", [], "line-length must be an int, not str"),
        ("", ["--line-length", "0"], "line-length must be at least 1"),
        ("", ["--line-length", "x"], "invalid int value"),
    ],
)
def test_bad_line_length_is_a_usage_error(tmp_path, pyproject, flags, message):
    (tmp_path / "pyproject.toml").write_text(pyproject)
    (tmp_path / "m.py").write_text(LENGTH_SOURCE)
    result = run_sections(*flags, "m.py", cwd=tmp_path)
    assert result.returncode == 2
    assert message in result.stderr.decode()
