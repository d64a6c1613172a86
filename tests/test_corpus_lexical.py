"""tokenize over every line of the standard library: the tokens are non-empty,
in order, non-overlapping, and cover every byte that is not white space."""

WHITE_SPACE = " \t\n\v\f\r"


def coverage_fault(line, tokens):
    """None when the tokens, in order, are the line with only white space
    between them; else a description of the first fault.

    The binding decodes every token strictly, so each token is made of whole
    UTF-8 characters and a position in the str is a position in its bytes."""
    rest = line
    for index, token in enumerate(tokens):
        rest = rest.lstrip(WHITE_SPACE)
        if not token:
            return f"token {index} is empty"
        if not rest.startswith(token):
            return f"token {index} {token!r} is not next in {rest!r}"
        rest = rest[len(token):]
    if rest.strip(WHITE_SPACE):
        return f"{rest!r} left after the last token"
    return None


def white_space_fault(tokens):
    """White space may lie only inside a string literal or a comment."""
    for token in tokens:
        if any(c in token for c in WHITE_SPACE):
            start = token[1:2] if token[:1] in "fF" else token[:1]
            if start not in ("'", '"', "#"):
                return f"white space in {token!r}"
    return None


def test_coverage_fault_finds_faults():
    assert coverage_fault("x = 1", ["x", "=", "1"]) is None
    assert coverage_fault("x = 1", ["x", "1"]) is not None
    assert coverage_fault("x = 1", ["x", "=", "1", "1"]) is not None
    assert coverage_fault("x = 1", ["x", "="]) is not None
    assert coverage_fault("x = 1", ["x", "", "=", "1"]) is not None
    assert coverage_fault("ab", ["a", "b", "a"]) is not None
    assert white_space_fault(["'a b'", "f'a b'", "# a b", "x"]) is None
    assert white_space_fault(["a b"]) is not None


def test_tokens_cover_every_stdlib_line(tok, stdlib_sources):
    tokenize = tok.tokenize
    faults = []
    lines_seen = 0
    for path, text in stdlib_sources:
        for number, line in enumerate(text.split("\n"), 1):
            lines_seen += 1
            try:
                tokens = tokenize(line)
            except Exception as exc:  # report every failing line, not only the first
                faults.append(f"{path}:{number}: {exc!r}")
                continue
            fault = coverage_fault(line, tokens)
            joined = "".join(tokens)
            if fault is None and any(c in joined for c in WHITE_SPACE):
                fault = white_space_fault(tokens)
            if fault:
                faults.append(f"{path}:{number}: {fault}")
    assert lines_seen > 1000
    assert not faults, f"{len(faults)} faulty lines, first: " + "\n".join(faults[:10])
