"""reformat_buffer over every file of the standard library: it never fails and
changes nothing but white space and the fence lines it adds."""

import pytest

OFF = "#             fmt: off"
ON = "#             fmt: on"

WHITE_SPACE = b" \t\n\v\f\r"


def fence_counts(lines):
    stripped = [line.strip() for line in lines]
    return stripped.count(OFF), stripped.count(ON)


def without_fences(lines):
    return [line for line in lines if line.strip() not in (OFF, ON)]


def squeezed(lines):
    """The text's bytes with all white space removed."""
    return "\n".join(lines).encode().translate(None, WHITE_SPACE)


def reformat_fault(source, result):
    """None when `result` holds the bytes of `source` apart from white space
    and added fence lines; else a description of the fault."""
    source_lines = source.split("\n")
    result_lines = result.split("\n")
    source_off, source_on = fence_counts(source_lines)
    result_off, result_on = fence_counts(result_lines)
    added_off, added_on = result_off - source_off, result_on - source_on
    if added_off < 0 or added_on < 0 or added_off != added_on:
        return f"fence lines: {source_off}/{source_on} in, {result_off}/{result_on} out"
    before = squeezed(without_fences(source_lines))
    after = squeezed(without_fences(result_lines))
    if before != after:
        at = next((i for i, (a, b) in enumerate(zip(before, after)) if a != b), min(len(before), len(after)))
        return f"differs at byte {at}: {before[at - 20:at + 20]!r} -> {after[at - 20:at + 20]!r}"
    return None


def test_reformat_fault_finds_faults():
    assert reformat_fault("x=1\ny = 2", "x = 1\n" + OFF + "\ny = 2\n" + ON + "\n") is None
    assert reformat_fault("x = 1", "x = 2") is not None
    assert reformat_fault("x = 1", "x = 1\n" + OFF) is not None  # unpaired fence
    assert reformat_fault("x = 'a b'", "x = 'ab'") is None  # white space only: out of reach


@pytest.mark.parametrize("add_fmt_tag", [True, False])
def test_reformat_changes_only_white_space_over_stdlib(tok, stdlib_sources, add_fmt_tag):
    faults = []
    fenced = 0
    for path, source in stdlib_sources:
        try:
            result = tok.reformat_buffer(source, add_fmt_tag)
        except Exception as exc:  # report every failing file, not only the first
            faults.append(f"{path}: {exc!r}")
            continue
        fenced += fence_counts(result.split("\n"))[0] - fence_counts(source.split("\n"))[0]
        fault = reformat_fault(source, result)
        if fault:
            faults.append(f"{path}: {fault}")
    assert not faults, f"{len(faults)} faulty files, first: " + "\n".join(faults[:10])
    assert fenced > 100  # the corpus really reaches fenced blocks and statements

