"""Aligning part of a text: `# fmt: skip` lines and line ranges (an editor's
"align selection"), through `zorbel.align`, `_zorbel.align` and the command."""
from __future__ import annotations

import pytest

import _zorbel
import zorbel

from cli_helpers import assert_clean_error, run_zorbel


def align(*args, **kwargs):
    """zorbel.align in the sections style, which aligns the pairs of lines
    that these selections are pinned on."""
    return zorbel.align(*args, **{"style": "sections", **kwargs})


def core_align(*args, **kwargs):
    return _zorbel.align(*args, **{"style": "sections", **kwargs})


def run_sections(*args, **kwargs):
    return run_zorbel("--style", "sections", *args, **kwargs)

# --- # fmt: skip ------------------------------------------------------------------

SKIP_IN_GROUP = (
    "x = 1\n"
    "long_name   =  22  # fmt: skip\n"
    "y = 3\n"
    "other_name = 4\n"
)
SKIP_IN_GROUP_ALIGNED = (
    "x = 1\n"
    "long_name   =  22  # fmt: skip\n"  # as it was, trailing spaces too
    "y          = 3\n"
    "other_name = 4\n"
)


def test_a_fmt_skip_line_is_kept_and_ends_the_group():
    assert align(SKIP_IN_GROUP) == SKIP_IN_GROUP_ALIGNED
    assert core_align(SKIP_IN_GROUP) == SKIP_IN_GROUP_ALIGNED


def test_the_class_methods_do_not_look_for_fmt_skip(tok):
    text = "a = 1  # fmt: skip\nbb = 2  # fmt: skip\n"
    assert align(text) == text
    # The class aligns the two lines, as it always has.
    assert tok.reformat_buffer(text) == "a  = 1 # fmt: skip\nbb = 2 # fmt: skip\n"
    assert tok.reformat_lines(text.splitlines()) == [
        "a  = 1 # fmt: skip", "bb = 2 # fmt: skip"]


@pytest.mark.parametrize("comment, skipped", [
    ("# fmt: skip", True),
    ("# fmt:skip", True),
    ("#fmt:  skip   ", True),
    ("# noqa: E501  # fmt: skip", True),
    ("# fmt: skip please", False),
    ("# fmt: skipped", False),
    ("# fmt: off", False),
    ("# xfmt: skip", False),
])
def test_which_trailing_comments_skip(comment, skipped):
    text = f"a = 1  {comment}\nbb = 2  {comment}\n"
    result = align(text)
    if skipped:
        assert result == text  # byte for byte, trailing white space too
    else:
        assert result.splitlines()[0].startswith("a  = 1")


def test_fmt_skip_inside_a_string_is_not_a_comment():
    text = 'a = "# fmt: skip"\nbbb = "x # fmt: skip"\n'
    assert align(text) == 'a   = "# fmt: skip"\nbbb = "x # fmt: skip"\n'


# --- line ranges ---------------------------------------------------------------------

TWO_GROUPS = (
    "x = 1\n"
    "long_name = 2\n"
    "mid = 3\n"
    "z = 4\n"
    "\n"
    "a = 5   \n"  # trailing spaces: kept outside the ranges
    "bbbbbb = 6\n"
    "   \n"
    "if x: pass\n"
)
FIRST_GROUP_ALIGNED = (
    "x         = 1\n"
    "long_name = 2\n"
    "mid       = 3\n"
    "z         = 4\n"
    "\n"
    "a = 5   \n"
    "bbbbbb = 6\n"
    "   \n"
    "if x: pass\n"
)


@pytest.mark.parametrize("ranges", [
    [(3, 3)],  # the middle of the group
    [(1, 1)],
    [(4, 5)],  # the group's last line and the blank line after it
    [(2, 3), (3, 4)],  # overlapping
])
def test_a_range_touching_a_group_aligns_the_whole_group_only(ranges):
    assert align(TWO_GROUPS, line_ranges=ranges) == FIRST_GROUP_ALIGNED


def test_ranges_over_everything_equal_no_ranges():
    assert align(TWO_GROUPS, line_ranges=[(1, 9)]) == align(TWO_GROUPS)


@pytest.mark.parametrize("ranges", [[], [(100, 200)], [(5, 5)]])
def test_ranges_that_touch_no_group_change_nothing(ranges):
    assert align(TWO_GROUPS, line_ranges=ranges) == TWO_GROUPS


def test_lines_outside_the_ranges_keep_their_bytes_with_any_line_ending():
    text = TWO_GROUPS.replace("\n", "\r\n")
    assert align(text, line_ranges=[(2, 2)]) == FIRST_GROUP_ALIGNED.replace(
        "\n", "\r\n")


def test_a_range_over_a_fenced_region_keeps_it():
    text = "# fmt: off\nx = 1   \nlong_name = 2\n# fmt: on\ny = 1\nlong = 2\n"
    assert align(text, line_ranges=[(1, 3)]) == text
    assert align(text, style="grid", line_ranges=[(1, 3)]) == (
        "# fmt: off\nx = 1\nlong_name = 2\n# fmt: on\ny = 1\nlong = 2\n")
    assert align(text, line_ranges=[(5, 5)]) == (
        "# fmt: off\nx = 1   \nlong_name = 2\n# fmt: on\ny    = 1\nlong = 2\n")


FENCED_SOURCE = (
    "a = 1\n"
    "bbb = 2\n"
    "\n"
    "c = {\n"
    "    'x': 1,\n"
    "    'yyy': 2,\n"
    "}\n"
    "if x: y = 1\n"
)


@pytest.mark.parametrize("fence_style", ["module", "black"])
def test_ranges_keep_zorbels_own_fences_around_the_blocks_they_leave(fence_style):
    """An aligned, fenced text is its own result under any line range: the
    fences of blocks outside the range stay, byte for byte."""
    # (Statements between the blocks keep their fences apart.)
    source = FENCED_SOURCE.replace("\n\nc = {", "\nprint()\nc = {").replace("}\nif", "}\nprint()\nif")
    aligned = align(source, fences=True, fence_style=fence_style, fence_min_lines=1)
    assert aligned.count("fmt: off") == 3
    count = len(aligned.splitlines())
    for line in range(1, count + 1):
        assert align(aligned, fences=True, fence_style=fence_style, fence_min_lines=1,
                            line_ranges=[(line, line)]) == aligned, line


def test_a_range_realigns_only_its_own_fenced_block():
    aligned = align(FENCED_SOURCE, fences=True)
    # The dict block loses its padding by hand; a range over the assignments
    # leaves it (and its fences) alone, a range over it aligns and fences it.
    edited = aligned.replace("'x':   1", "'x': 1")
    assert align(edited, fences=True, line_ranges=[(2, 2)]) == edited
    assert align(edited, fences=True, line_ranges=[(8, 8)]) == aligned


def test_a_one_line_statement_outside_the_ranges_gets_no_fences():
    text = "if x: y = 1\na = 1\nbbb = 2\n"
    pairs = {"fence_style": "module", "fence_min_lines": 1}
    assert align(text, fences=True, line_ranges=[(2, 2)], **pairs) == (
        "if x: y = 1\n#             fmt: off\na   = 1\nbbb = 2\n#             fmt: on\n")
    assert align(text, fences=True, line_ranges=[(1, 1)], **pairs) == (
        "#             fmt: off\nif x: y = 1\n#             fmt: on\na = 1\nbbb = 2\n")


@pytest.mark.parametrize(
    "ranges, error, message",
    [
        ([(0, 3)], ValueError, "numbered from 1"),
        ([(5, 4)], ValueError, "must not exceed end"),
        ([(-1, 2)], ValueError, "numbered from 1"),
        ([(1, 2**63)], ValueError, "go up to 9223372036854775807"),
        ([(1, 2**70)], ValueError, "go up to 9223372036854775807"),
        ([(1.9, 2.9)], TypeError, "must be integers"),
        ([("1", "2")], TypeError, "must be integers"),
        ([(True, 2)], TypeError, "must be integers"),
        ([(1, 2, 3)], TypeError, "pair"),
        ((1, 2), TypeError, "pair"),
        ("1-2", TypeError, "list of"),
    ],
)
def test_bad_ranges_are_refused_in_one_sentence(ranges, error, message):
    with pytest.raises(error, match=message) as caught:
        align(TWO_GROUPS, line_ranges=ranges)
    assert "\n" not in str(caught.value)  # no signature dump


def test_the_last_line_number_is_accepted():
    assert align(TWO_GROUPS, line_ranges=[(1, 2**63 - 1)]) == align(TWO_GROUPS)


def test_on_the_standard_library(stdlib_sources):
    """Real code: ranges past the end change nothing; a range over every line
    is the same as none; a one-line range changes only one run of lines."""
    import difflib

    for path, text in stdlib_sources[::20]:
        lines = text.splitlines(keepends=True)
        if not lines:
            continue
        assert align(text, line_ranges=[(len(lines) + 1, len(lines) + 9)]) == text
        assert align(text, line_ranges=[(1, len(lines))]) == align(text)
        fenced = align(text, fences=True)
        assert align(fenced, fences=True, line_ranges=[(len(lines) // 2 + 1,) * 2]) == fenced, path
        middle = len(lines) // 2 + 1
        result = align(text, line_ranges=[(middle, middle)])
        changed = [
            (i1, i2) for tag, i1, i2, _, _ in difflib.SequenceMatcher(
                None, lines, result.splitlines(keepends=True), autojunk=False
            ).get_opcodes() if tag != "equal"
        ]
        if changed:
            first, last = changed[0][0], changed[-1][1]
            assert first <= middle <= last + 1, path
            # one group: no unchanged blank line between the changed lines
            assert all(lines[i].strip() for i in range(first, last)), path


# --- the command ------------------------------------------------------------------------


def test_command_line_ranges_on_a_file(tmp_path):
    target = tmp_path / "m.py"
    target.write_text(TWO_GROUPS)
    check = run_sections("--check", "--line-ranges", "7-7", "m.py", cwd=tmp_path)
    assert check.returncode == 1
    result = run_sections("--line-ranges", "3-3", "m.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == FIRST_GROUP_ALIGNED
    # the rest is not aligned, and the cache does not claim it is
    again = run_sections("--check", "m.py", cwd=tmp_path)
    assert again.returncode == 1


def test_command_line_ranges_on_standard_input(tmp_path):
    result = run_sections("--line-ranges", "2-3", "--line-ranges", "100-100", "-",
                        cwd=tmp_path, stdin=TWO_GROUPS.encode())
    assert result.returncode == 0, result.stderr
    assert result.stdout.decode() == FIRST_GROUP_ALIGNED


@pytest.mark.parametrize("args", [
    ["--line-ranges", "3-2", "a.py"],
    ["--line-ranges", "0-2", "a.py"],
    ["--line-ranges", "3", "a.py"],
    ["--line-ranges", "a-b", "a.py"],
    ["--line-ranges", "1-99999999999999999999", "a.py"],
    ["--line-ranges", "1-9223372036854775808", "a.py"],
    ["--line-ranges", "1-2", "a.py", "b.py"],
    ["--line-ranges", "1-2", "."],
])
def test_command_line_ranges_misuse(tmp_path, args):
    (tmp_path / "a.py").write_text(TWO_GROUPS)
    (tmp_path / "b.py").write_text(TWO_GROUPS)
    result = run_sections(*args, cwd=tmp_path)
    assert result.returncode == 2
    assert_clean_error(result)
    assert (tmp_path / "a.py").read_text() == TWO_GROUPS


def test_command_keeps_a_fmt_skip_line_in_the_middle_of_a_group(tmp_path):
    target = tmp_path / "m.py"
    target.write_text(SKIP_IN_GROUP)
    result = run_sections("m.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert target.read_text() == SKIP_IN_GROUP_ALIGNED
