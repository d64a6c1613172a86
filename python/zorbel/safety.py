"""Checks that aligning left the program as it was.

Aligning only moves white space between tokens, so the source and the result
must parse to the same abstract syntax tree.  When they do not, the check
names the first line where the two trees part.
"""
from __future__ import annotations

import io
import sys
import operator
import token as token_kinds
import warnings

# The parser's ast and this interpreter's tokenize are imported where they
# are used: most runs prove every result by its tokens in the core.
TYPE_CHECKING = False
if TYPE_CHECKING:
    import ast

    from typing import Callable, Dict, Iterator, List, Optional, Tuple, Union


class ParseError(Exception):
    """The source does not parse; `line` and `column` are 1-based, `text`
    is the line's text (when known)."""

    def __init__(
        self, line: int, message: str, column: Optional[int] = None, text: Optional[str] = None
    ) -> None:
        super().__init__(f"{line}: {message}")
        self.line = line
        self.message = message
        self.column = column
        self.text = text

    def where(self, label: str) -> str:
        """`label:line:column: message: text`, as a message names the place."""
        place = f"{label}:{self.line}" + (f":{self.column}" if self.column else "")
        text = (self.text or "").strip()
        return f"{place}: {self.message}" + (f": {text}" if text else "")


class EquivalenceError(Exception):
    """The result is not the same program; lines are 1-based."""

    def __init__(self, source_line: int, result_line: int, detail: str) -> None:
        super().__init__(detail)
        self.source_line = source_line
        self.result_line = result_line
        self.detail = detail


def _head(text: str) -> List[bytes]:
    """The first two lines of `text`, as the encoding is read from them."""
    return text[:4096].encode("utf-8", "replace").splitlines(keepends=True)[:2]


def _declared_encoding(head: List[bytes]) -> str:
    """The encoding Python reads a file with whose first two lines are
    `head`: from their coding cookie, as the interpreter finds it; the
    reason when the cookie is refused."""
    joined = b"".join(head)
    if b"coding" not in joined:  # no cookie: what a byte order mark says, else UTF-8
        return "utf-8-sig" if joined.startswith(b"\xef\xbb\xbf") else "utf-8"
    import tokenize

    lines = iter(head)
    try:
        encoding, _ = tokenize.detect_encoding(lambda: next(lines, b""))
    except SyntaxError as exc:
        return f"refused: {exc.msg}"
    return encoding


def check_declared_encoding(source: str, result: str) -> None:
    """Raise EquivalenceError unless `result` declares the encoding that
    `source` declares: a coding cookie that comes up to, or leaves, the
    first two lines changes how Python decodes every byte of the file."""
    head_before, head_after = _head(source), _head(result)
    if head_before == head_after:
        return
    before, after = _declared_encoding(head_before), _declared_encoding(head_after)
    if before != after:
        raise EquivalenceError(
            1, 1, f"the aligned code declares another encoding ({after}, not {before})"
        )


def check_written_bytes(result: str, data: bytes, decoded: Callable[[bytes], str]) -> None:
    """Raise EquivalenceError unless `data`, decoded as Python decodes a
    source file (`decoded`: byte order mark, coding cookie on line 1 or 2),
    gives back exactly the checked text `result`."""
    try:
        text = decoded(data)
    except Exception as exc:  # the bytes do not decode at all
        raise EquivalenceError(1, 1, f"the bytes to write do not decode: {exc}") from None
    if text == result:
        return
    line = 1
    for line, (a, b) in enumerate(zip(result.splitlines(), text.splitlines()), start=1):
        if a != b:
            break
    raise EquivalenceError(
        line, line, "the bytes to write would be decoded as another text"
    )


def check_tokens(source: str, result: str, target: str) -> Optional[str]:
    """Prove `result` the same program as `source` from their tokens.

    Returns None when the tokens prove it, and the reason when the check
    cannot decide (a text its tokenizer cannot read); raises
    EquivalenceError when the result is another program or loses a
    comment.  `target` ("py38" to "py314") is the oldest version whose
    lexical rules apply: the result must be the same program under each
    version from there on.
    """
    import _zorbel

    check_declared_encoding(source, result)
    try:
        verdict, line_a, line_b, detail = _zorbel.verify_tokens(
            source, result, target_version=target
        )
    except ValueError as exc:  # a text that UTF-8 cannot encode
        return str(exc)
    if verdict == "same":
        return None
    if verdict == "different":
        if "comment" in detail:
            raise EquivalenceError(line_a, line_b, f"the aligned code changes comments: {detail}")
        raise EquivalenceError(line_a, line_b, "the aligned code is a different program")
    return detail


def check_readable(
    text: str, data: Optional[Union[str, bytes]], filename: str, target: str
) -> None:
    """Raise ParseError when Python cannot tokenize `text` under the rules
    of `target` (an unclosed bracket or string at the end, an unindent that
    matches no outer level): one pass of the core's tokenizer, which keeps
    no token.

    Only a text that fails is parsed, by this interpreter, from `data` (the
    file's bytes), so that the message names the place as Python does; when
    `data` is None (a text too large to parse), this interpreter is older
    than the target, or it parses what the tokenizer rejects, the
    tokenizer's own line and message stand.
    """
    import _zorbel

    found = _zorbel.token_error(text, target_version=target)
    if found is None:
        return
    line, message = found
    if data is not None and not interpreter_is_older(target):
        try:
            parse(data, filename)
        except ParseError as exc:
            raise exc from None
    raise ParseError(line, message)


def interpreter_is_older(target: str) -> bool:
    """Whether the target version is newer than the running interpreter."""
    return int(target[3:]) > sys.version_info[1]


def verify_result(
    source: str, result: str, target: str, also_tree: bool, tree_check: Callable[[], None]
) -> Tuple[str, bool]:
    """The safety net: the token check, then `tree_check` when the tokens
    cannot decide or `also_tree` asks for it; when the tokens could not
    decide, the comments are compared apart (check_comments).

    When the tokens prove the result and this interpreter, older than
    `target`, cannot parse the source, the tokens alone decide.  Returns a
    note on how the result was checked ("" when by its tokens as usual) and
    whether the token check could not decide; raises EquivalenceError, or
    ParseError when nothing can decide.
    """
    undecided = check_tokens(source, result, target)
    if undecided is None and not also_tree:
        return "", False
    try:
        tree_check()
    except ParseError:
        if undecided is None and interpreter_is_older(target):
            return f"this interpreter cannot parse code for {target}: checked by its tokens alone", False
        raise
    if undecided is None:
        return "", False
    check_comments(source, result)
    return f"the token check could not decide ({undecided}); checked by syntax tree", True


def parse(source: Union[str, bytes], filename: str = "<unknown>") -> ast.AST:
    """Parse under the running interpreter, turning failures into ParseError.

    Bytes are read as Python reads a file: their coding cookie or byte order
    mark decides the encoding, and CR LF, CR and LF all end lines.
    """
    import ast

    try:
        with warnings.catch_warnings():
            # Invalid escape sequences and the like are not our business.
            warnings.simplefilter("ignore")
            return ast.parse(source, filename=filename)
    except SyntaxError as exc:
        text = exc.text.decode("utf-8", "replace") if isinstance(exc.text, bytes) else exc.text
        raise ParseError(
            exc.lineno or 1, exc.msg or "invalid syntax", exc.offset or None, text
        ) from exc
    except (ValueError, MemoryError, RecursionError) as exc:
        # NUL bytes, or nesting too deep for the parser.
        raise ParseError(1, str(exc) or type(exc).__name__) from exc


def _first_difference(a: object, b: object) -> Optional[Tuple[object, object]]:
    """The innermost pair of differing subtrees, or None when equal."""
    import ast

    if isinstance(a, ast.AST) and isinstance(b, ast.AST):
        if type(a) is not type(b):
            return a, b
        for value_a, value_b in zip(_fields_of(a), _fields_of(b)):
            found = _first_difference(value_a, value_b)
            if found is not None:
                # Report the nearest node that has a position.
                if any(hasattr(node, "lineno") for node in found):
                    return found
                return a, b
        return None
    if isinstance(a, list) and isinstance(b, list):
        for item_a, item_b in zip(a, b):
            found = _first_difference(item_a, item_b)
            if found is not None:
                return found
        if len(a) != len(b):
            extra_a = a[len(b)] if len(a) > len(b) else None
            extra_b = b[len(a)] if len(b) > len(a) else None
            return extra_a, extra_b
        return None
    if type(a) is not type(b) or a != b:
        return a, b
    return None


if TYPE_CHECKING:
    _FieldGetter = Callable[[object], Tuple[object, ...]]
_field_getters: Dict[type, _FieldGetter] = {}


def _field_getter(kind: type) -> _FieldGetter:
    """A function giving the tuple of a node's fields, for node class `kind`."""
    fields = kind._fields  # type: ignore[attr-defined]
    if not fields:
        getter: _FieldGetter = lambda node: ()  # noqa: E731
    elif len(fields) == 1:
        one = operator.attrgetter(fields[0])
        getter = lambda node: (one(node),)  # noqa: E731
    else:
        getter = operator.attrgetter(*fields)
    _field_getters[kind] = getter
    return getter


def _fields_of(node: object) -> Tuple[object, ...]:
    # A field the parser left out reads as None, as getattr(node, name, None).
    return tuple(getattr(node, name, None) for name in node._fields)  # type: ignore[attr-defined]


def same_tree(a: ast.AST, b: ast.AST) -> bool:
    """Whether two trees are equal, positions aside.

    An explicit stack instead of recursion: faster than comparing two
    `ast.dump` strings, and deep trees do not hit the recursion limit.  The
    fields of a node are read at once by an attribute getter made for its
    class, and shared objects (the parser's context singletons, interned
    names) are equal without a look inside.
    """
    import ast

    stack: List[Tuple[object, object]] = [(a, b)]
    pop, extend = stack.pop, stack.extend
    getters = _field_getters
    while stack:
        x, y = pop()
        if x is y:
            continue
        kind = type(x)
        if kind is not type(y):
            return False
        if kind is list:
            assert isinstance(x, list) and isinstance(y, list)
            if len(x) != len(y):
                return False
            extend(zip(x, y))
        elif isinstance(x, ast.AST):
            getter = getters.get(kind) or _field_getter(kind)
            try:
                extend(zip(getter(x), getter(y)))
            except AttributeError:
                extend(zip(_fields_of(x), _fields_of(y)))
        elif x != y:
            return False
    return True


def _line_of(node: object, fallback: int) -> int:
    line = getattr(node, "lineno", None)
    return line if isinstance(line, int) else fallback


def check_equivalent(
    source_tree: ast.AST, result: Union[str, bytes], filename: str
) -> None:
    """Raise EquivalenceError unless `result` parses to `source_tree`."""
    try:
        result_tree = parse(result, filename)
    except ParseError as exc:
        raise EquivalenceError(
            exc.line, exc.line, f"the aligned code does not parse: {exc.message}"
        ) from None
    if same_tree(source_tree, result_tree):
        return
    found = _first_difference(source_tree, result_tree)
    node_a, node_b = found if found is not None else (None, None)
    line_b = _line_of(node_b, _line_of(node_a, 1))
    line_a = _line_of(node_a, line_b)
    raise EquivalenceError(line_a, line_b, "the aligned code is a different program")


# Tokens that carry no meaning for the parser beyond their kind.
_SKIPPED_TOKENS = frozenset({token_kinds.NL, token_kinds.COMMENT})
_KIND_ONLY_TOKENS = frozenset({token_kinds.INDENT, token_kinds.NEWLINE, token_kinds.ENDMARKER})
# The tokens that open and close an f-string or a template string, where
# this interpreter's tokenize splits them.
_STRING_STARTS = frozenset(
    getattr(token_kinds, name) for name in ("FSTRING_START", "TSTRING_START")
    if hasattr(token_kinds, name)
)
_STRING_ENDS = frozenset(
    getattr(token_kinds, name) for name in ("FSTRING_END", "TSTRING_END")
    if hasattr(token_kinds, name)
)
_SKIP_MARK = "# zorbel  # fmt: skip"


class _Lines:
    """A readline over `text` that keeps where each line starts, so that a
    token's (row, column) gives its place in the text."""

    def __init__(self, text: str) -> None:
        self._stream = io.StringIO(text)
        self.text = text
        self.starts: List[int] = []
        self._end = 0

    def readline(self) -> str:
        line = self._stream.readline()
        if line:
            self.starts.append(self._end)
            self._end += len(line)
        return line

    def offset(self, row: int, column: int) -> int:
        return self.starts[row - 1] + column if row <= len(self.starts) else len(self.text)


def _significant_tokens(text: str) -> Iterator[Tuple[int, str, int]]:
    """(kind, text, line) of each token the parser sees, one at a time; an
    f-string or template string is one STRING token of its source text, so
    that the white space inside its replacement fields counts."""
    import tokenize

    lines = _Lines(text)
    depth = 0
    start = 0
    for token in tokenize.generate_tokens(lines.readline):
        kind = token.type
        if kind in _STRING_STARTS:
            if depth == 0:
                start = lines.offset(*token.start)
            depth += 1
            continue
        if depth:
            if kind in _STRING_ENDS:
                depth -= 1
                if depth == 0:
                    yield token_kinds.STRING, text[start:lines.offset(*token.end)], token.start[0]
            continue
        if kind in _SKIPPED_TOKENS:
            continue
        yield kind, "" if kind in _KIND_ONLY_TOKENS else token.string, token.start[0]


def check_same_tokens(source: str, result: str) -> None:
    """Raise EquivalenceError unless both texts give the parser the same tokens.

    The check for large files: the parser builds its tree from the tokens
    alone, so equal token streams (comments, blank lines and the width of
    indentation aside) are the same program, and the streams are compared
    one token at a time in little memory; f-strings are compared as written.
    Comments are compared apart (check_comments).  Raises ParseError when the
    source itself cannot be tokenized.
    """
    import tokenize

    source_tokens = _significant_tokens(source)
    result_tokens = _significant_tokens(result)
    line_a = line_b = 1
    while True:
        try:
            a = next(source_tokens, None)
        except (SyntaxError, tokenize.TokenError) as exc:
            line = getattr(exc, "lineno", None) or line_a
            raise ParseError(line, getattr(exc, "msg", None) or str(exc.args[0])) from None
        try:
            b = next(result_tokens, None)
        except (SyntaxError, tokenize.TokenError) as exc:
            raise EquivalenceError(
                line_a, line_b, "the aligned code does not parse: "
                + (getattr(exc, "msg", None) or str(exc.args[0]))
            ) from None
        if a is None and b is None:
            return
        if a is not None:
            line_a = a[2]
        if b is not None:
            line_b = b[2]
        if a is None or b is None or a[:2] != b[:2]:
            raise EquivalenceError(line_a, line_b, "the aligned code is a different program")


def _comment_lines(text: str) -> str:
    """The comments of `text`, read by this interpreter's tokenize, on the
    lines they stand on: a comment alone on its line as it is, a trailing
    one after a stand-in token, every other line blank.  zorbel's skip mark
    as a whole trailing comment is left out: it may come and go."""
    import tokenize

    lines = _Lines(text)
    out: List[str] = []
    for token in tokenize.generate_tokens(lines.readline):
        if token.type != tokenize.COMMENT:
            continue
        row, column = token.start
        begin = lines.starts[row - 1]
        before = text[begin:begin + column]
        comment = token.string.rstrip(" \t\f")
        trailing = before.strip(" \t\f") != ""
        if trailing and comment == _SKIP_MARK:
            continue
        out.extend("" for _ in range(row - 1 - len(out)))
        out.append(f"x  {comment}" if trailing else comment)
    return "\n".join(out) + "\n"


def check_comments(source: str, result: str) -> None:
    """Raise EquivalenceError unless `result` keeps the comments of `source`,
    by the rules of the token check: only zorbel's own may come or go.

    For the texts the token check cannot read: their comments are taken
    from this interpreter's tokenize, and compared by the token check."""
    import tokenize

    import _zorbel

    try:
        comments_a, comments_b = _comment_lines(source), _comment_lines(result)
    except (SyntaxError, tokenize.TokenError) as exc:
        raise EquivalenceError(
            1, 1, f"the aligned code's comments cannot be compared: {exc}"
        ) from None
    verdict, line_a, line_b, detail = _zorbel.verify_tokens(comments_a, comments_b)
    if verdict != "same":
        raise EquivalenceError(line_a, line_b, "the aligned code changes comments")
