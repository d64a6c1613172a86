"""What the pep8 style may change, checked with Python's own tokenizer,
independently of the core: every changed gap stands at an anchor (before an
assignment operator at depth 0 and the one space after it, after a `:` or
`,`, before a trailing comment), import statements change only before their
comments, and no line is padded past the line length. Also the figures of
an aligned text: changed lines, ragged neighbour pairs, padding per line,
and the blocks of lines of one kind: those already aligned by hand, those
left half aligned, and the padding added to each."""
from __future__ import annotations

import io
import keyword
import tokenize
import unicodedata
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

ASSIGN_OPS = {"=", "+=", "-=", "*=", "/=", "//=", "%=", "**=", ">>=", "<<=", "@=", "&=", "|=", "^="}
OPENING, CLOSING = "([{", ")]}"
SKIPPED = {tokenize.NL, tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT, tokenize.ENDMARKER}


def tokens(text: str) -> List[tokenize.TokenInfo]:
    return [t for t in tokenize.generate_tokens(io.StringIO(text).readline) if t.type not in SKIPPED]


@dataclass
class Faults:
    gaps: List[str] = field(default_factory=list)  # a gap changed away from an anchor
    imports: List[str] = field(default_factory=list)  # an import changed before code
    too_long: List[str] = field(default_factory=list)  # padded past the line length


def _depths_and_imports(toks: List[tokenize.TokenInfo]) -> Tuple[List[int], List[bool]]:
    """The bracket depth before each token, and whether it is in an import statement."""
    depths, imports = [], []
    depth, in_import = 0, False
    starts = True
    for k, t in enumerate(toks):
        if depth == 0 and (k == 0 or toks[k - 1].end[0] < t.start[0] or toks[k - 1].string == ";"):
            starts = True
        if starts:
            in_import = t.type == tokenize.NAME and t.string in ("import", "from")
            starts = False
        depths.append(depth)
        imports.append(in_import)
        if t.type == tokenize.OP and t.string in OPENING:
            depth += 1
        elif t.type == tokenize.OP and t.string in CLOSING:
            depth = max(0, depth - 1)
    return depths, imports


def check(before: str, after: str, line_length: int = 88) -> Faults:
    """The faults of `after` against `before` (both must tokenize)."""
    faults = Faults()
    old, new = tokens(before), tokens(after)
    if [(t.type, t.string) for t in old] != [(t.type, t.string) for t in new]:
        faults.gaps.append("the tokens differ")
        return faults
    depths, imports = _depths_and_imports(old)
    for k in range(len(old)):
        a, b = old[k], new[k]
        same_line = k > 0 and old[k - 1].end[0] == a.start[0]
        gap_a = a.start[1] - (old[k - 1].end[1] if same_line else 0)
        gap_b = b.start[1] - (new[k - 1].end[1] if same_line else 0)
        if gap_a == gap_b:
            continue
        where = f"line {a.start[0]}: {a.line.rstrip()!r} -> {b.line.rstrip()!r}"
        if not same_line:
            faults.gaps.append("indentation " + where)
            continue
        if a.type == tokenize.COMMENT:
            if gap_b < 2:
                faults.gaps.append(where)
            continue
        if imports[k]:
            faults.imports.append(where)
            continue
        prev = old[k - 1].string
        at_anchor = (
            prev in (":", ",")
            or (a.string in ASSIGN_OPS and depths[k] == 0)
            or (prev in ASSIGN_OPS and depths[k - 1] == 0 and gap_b == 1)
        )
        if not at_anchor or gap_b < 1:
            faults.gaps.append(where)
    for number, (x, y) in enumerate(zip(before.split("\n"), after.split("\n")), 1):
        if x != y and len(y) > line_length and len(y) > len(x):
            faults.too_long.append(f"line {number}: {y!r}")
    return faults


def anchor_columns(text: str) -> Dict[int, Tuple[str, str, int]]:
    """For each line with an anchor of a simple kind: (kind, indent, column).
    Kinds: 'assign' (a one-line `name = value` statement), 'annotation'
    (`name: T`), 'key' (a one-line dict entry). Trailing comments are keyed
    as 'comment' under the negative line number."""
    toks = tokens(text)
    depths, imports = _depths_and_imports(toks)
    by_line: Dict[int, List[int]] = {}
    for k, t in enumerate(toks):
        by_line.setdefault(t.start[0], []).append(k)
    result: Dict[int, Tuple[str, str, int]] = {}
    brackets: List[str] = []
    stack_at_line: Dict[int, str] = {}
    for k, t in enumerate(toks):
        if t.start[0] not in stack_at_line:
            stack_at_line[t.start[0]] = brackets[-1] if brackets else ""
        if t.type == tokenize.OP and t.string in OPENING:
            brackets.append(t.string)
        elif t.type == tokenize.OP and t.string in CLOSING and brackets:
            brackets.pop()
    for row, ks in by_line.items():
        first = toks[ks[0]]
        if any(toks[k].end[0] != row for k in ks) or imports[ks[0]]:
            continue
        indent = first.line[: first.start[1]]
        code = [k for k in ks if toks[k].type != tokenize.COMMENT]
        if len(code) < len(ks) and code:
            result[-row] = ("comment", indent, toks[ks[-1]].start[1])
        if not code:
            continue
        base = depths[code[0]]
        level = [depths[k] - base for k in code]
        closing = toks[code[-1]]
        ends_deeper = depths[code[-1]] + (closing.string in OPENING) - (closing.string in CLOSING) != base
        if min(level) < 0 or ends_deeper:
            continue
        if base == 0:
            if first.type != tokenize.NAME or keyword.iskeyword(first.string) or toks[code[-1]].string == ":":
                continue
            for i, k in enumerate(code):
                if level[i] != 0:
                    continue
                s = toks[k].string
                if s in (",", ";", "lambda"):
                    break
                if s == ":" and i + 1 < len(code):
                    result[row] = ("annotation", indent, toks[code[i + 1]].start[1])
                    break
                if s in ASSIGN_OPS:
                    result[row] = ("assign", indent, toks[k].start[1])
                    break
        elif stack_at_line.get(row) == "{":
            commas = [i for i, k in enumerate(code) if level[i] == 0 and toks[k].string == ","]
            if commas and commas != [len(code) - 1]:
                continue
            for i, k in enumerate(code):
                if level[i] == 0 and toks[k].string in ("for", "lambda"):
                    break
                if level[i] == 0 and toks[k].string == ":" and i + 1 < len(code):
                    result[row] = ("key", indent, toks[code[i + 1]].start[1])
                    break
    return result


def ragged_pairs(text: str) -> int:
    """Neighbouring lines of one kind and indentation whose anchors stand at
    different columns."""
    try:
        columns = anchor_columns(text)
    except (tokenize.TokenError, IndentationError, SyntaxError):
        return 0
    count = 0
    for row, (kind, indent, column) in columns.items():
        following = row + 1 if row > 0 else row - 1
        other = columns.get(following)
        if other is not None and other[:2] == (kind, indent) and other[2] != column:
            count += 1
    return count


def padding_per_line(before: str, after: str) -> List[int]:
    """Columns added to each changed line."""
    return [len(y) - len(x) for x, y in zip(before.split("\n"), after.split("\n")) if x != y]


def changed_import_lines(before: str, after: str) -> int:
    """Physical lines of import statements that changed."""
    toks = tokens(before)
    _, imports = _depths_and_imports(toks)
    rows = {t.start[0] for t, imp in zip(toks, imports) if imp}
    old, new = before.split("\n"), after.split("\n")
    return sum(1 for r in rows if r - 1 < len(new) and old[r - 1] != new[r - 1])


def display_width(text: str) -> int:
    """Columns that `text` takes on a terminal: two for wide characters, none
    for combining ones."""
    width = 0
    for char in text:
        if unicodedata.combining(char):
            continue
        width += 2 if unicodedata.east_asian_width(char) in "WF" else 1
    return width


@dataclass
class Block:
    """Two or more consecutive lines with an anchor of one kind and one
    indentation: `rows` are 1-based line numbers, `columns` the display
    column of each line's anchor, `spaces` the spaces before it."""

    kind: str
    rows: List[int]
    columns: List[int]
    spaces: List[int]

    @property
    def aligned_by_hand(self) -> bool:
        """The anchors stand at one column and at least one line has more
        space before its anchor than the usual one (two before a comment)."""
        usual = 2 if self.kind == "comment" else 1
        return len(set(self.columns)) == 1 and max(self.spaces) > usual


def blocks(text: str) -> List[Block]:
    """The blocks of `text` (see anchor_columns for the kinds); none when it
    does not tokenize."""
    try:
        columns = anchor_columns(text)
    except (tokenize.TokenError, IndentationError, SyntaxError):
        return []
    lines = text.split("\n")
    found: List[Block] = []
    current: List[Tuple[int, str, str, int]] = []

    def close() -> None:
        if len(current) >= 2:
            block = Block(current[0][1], [], [], [])
            for row, _, _, column in current:
                line = lines[row - 1]
                block.rows.append(row)
                block.columns.append(display_width(line[:column]))
                block.spaces.append(column - len(line[:column].rstrip(" ")))
            found.append(block)
        current.clear()

    for key in sorted(columns, key=lambda k: (k < 0, abs(k))):
        row = abs(key)
        kind, indent, column = columns[key]
        if current and (current[-1][0] + 1 != row or current[-1][1:3] != (kind, indent)):
            close()
        current.append((row, kind, indent, column))
    close()
    return found


@dataclass
class BlockFigures:
    aligned_lines: int = 0  # lines of blocks aligned by hand before
    aligned_lines_changed: int = 0  # of those, lines the aligner changed
    half_aligned_blocks: int = 0  # blocks after with some lines padded, anchors not in one column
    half_aligned_lines: int = 0
    # the most columns added to one line, for each block that got wider
    padded_blocks: List[int] = field(default_factory=list)


def block_figures(before: str, after: str) -> BlockFigures:
    """What the aligner did to the blocks of `before` (`after` has the same
    lines, only their spacing changed)."""
    figures = BlockFigures()
    old, new = before.split("\n"), after.split("\n")
    if len(old) != len(new):
        return figures
    changed = {k + 1 for k, (x, y) in enumerate(zip(old, new)) if x != y}
    for block in blocks(before):
        if block.aligned_by_hand:
            figures.aligned_lines += len(block.rows)
            figures.aligned_lines_changed += sum(row in changed for row in block.rows)
    for block in blocks(after):
        added = [
            display_width(new[row - 1]) - display_width(old[row - 1])
            for row in block.rows
            if row in changed
        ]
        if not added or max(added) <= 0:
            continue  # untouched, or only narrowed
        figures.padded_blocks.append(max(added))
        if len(set(block.columns)) > 1:
            figures.half_aligned_blocks += 1
            figures.half_aligned_lines += len(block.rows)
    return figures
