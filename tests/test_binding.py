"""The module and class as a Python caller sees them: documentation, argument
passing, conversions and the errors they raise."""

import sys

import pytest

import _zorbel
from _zorbel import PythonLineTokenizer

SELF = "self: _zorbel.PythonLineTokenizer"

# name -> (signature line, doc string or None)
METHODS = {
    "__init__": (f"__init__({SELF}) -> None", None),
    "tokenize": (
        f"tokenize({SELF}, arg0: str) -> list[str]",
        "Tokenize a single line of Python code",
    ),
    "format_tokens": (
        f"format_tokens({SELF}, arg0: list[str]) -> list[str]",
        "Format tokens by prepending delimiters based on Black-like spacing heuristics",
    ),
    "join_tokens": (
        f"join_tokens({SELF}, tokens: list[str], widths: list[int] = [], "
        "justifications: list[str] = [], skip_formatting: bool = False) -> str",
        "Join tokens into a valid Python code line using Black-like heuristics. "
        "If skip_formatting is true, assume tokens are already formatted.",
    ),
    "tokens_match": (
        f"tokens_match({SELF}, arg0: list[str], arg1: list[str]) -> bool",
        "Compare two token vectors using wildcards for identifiers, strings, and numerics",
    ),
    "is_oneline_statement": (
        f"is_oneline_statement({SELF}, tokens: list[str]) -> bool",
        "Check if a line is an oneline statement",
    ),
    "reformat_buffer": (
        f"reformat_buffer({SELF}, code: str, add_fmt_tag: bool = False, "
        "debug: bool = False) -> str",
        "Reformat a code buffer, grouping lines with matching token patterns and "
        "indentation into blocks and aligning them into evn columns.",
    ),
    "reformat_lines": (
        f"reformat_lines({SELF}, lines: list[str], add_fmt_tag: bool = False, "
        "debug: bool = False) -> list[str]",
        "Reformat a code buffer (given as a vector of lines) by grouping lines with "
        "matching token patterns and indentation into blocks and aligning them into "
        "columns.",
    ),
}

# A block of two matching lines: fenced exactly when add_fmt_tag is true.
BLOCK = ["x = 1", "yy = 2"]
ALIGNED = ["x  = 1", "yy = 2"]
FENCED = ["#             fmt: off", *ALIGNED, "#             fmt: on"]


# --- module and class ------------------------------------------------------


def test_module_doc():
    assert _zorbel.__doc__ == "A module that wraps PythonLineTokenizer using pybind11"


def test_module_exports_the_class_and_its_functions():
    public = [name for name in dir(_zorbel) if not name.startswith("_")]
    assert public == ["LineScanner", "PythonLineTokenizer", "align", "python_tokens",
                      "token_error", "verify_tokens"]
    for name in public[2:]:
        assert callable(getattr(_zorbel, name)) and not isinstance(getattr(_zorbel, name), type)


def test_class_has_no_doc():
    assert PythonLineTokenizer.__doc__ is None


def test_class_attributes_are_the_methods():
    own = {name for name in vars(PythonLineTokenizer) if not name.startswith("__")}
    assert own == (set(METHODS) - {"__init__"}) | {"_pybind11_conduit_v1_"}


@pytest.mark.xfail(
    sys.implementation.name == "pypy",
    strict=True,
    reason="PyPy's cpyext gives every instance of an extension type a __dict__",
)
def test_instance_has_no_dict_and_refuses_new_attributes(tok):
    assert not hasattr(tok, "__dict__")
    with pytest.raises(AttributeError):
        tok.anything = 1


@pytest.mark.parametrize("args", [(1,), ("x",), (None,)])
def test_constructor_takes_no_arguments(args):
    with pytest.raises(TypeError):
        PythonLineTokenizer(*args)


def test_instances_are_interchangeable():
    a, b = PythonLineTokenizer(), PythonLineTokenizer()
    assert a is not b
    assert a.reformat_lines(BLOCK) == b.reformat_lines(BLOCK) == ALIGNED


def test_python_subclass_works():
    class Aligner(PythonLineTokenizer):
        def aligned(self, text):
            return self.reformat_buffer(text).splitlines()

    sub = Aligner()
    assert isinstance(sub, PythonLineTokenizer)
    assert sub.aligned("x = 1\nyy = 2\n") == ALIGNED
    assert sub.tokenize("a+b") == ["a", "+", "b"]
    # Methods accept a subclass instance as self when called through the base.
    assert PythonLineTokenizer.tokenize(sub, "a b") == ["a", "b"]


def test_self_must_be_an_instance():
    with pytest.raises(TypeError):
        PythonLineTokenizer.tokenize(object(), "x")


# --- signatures and doc strings --------------------------------------------


@pytest.mark.parametrize("name", list(METHODS))
def test_method_doc_is_signature_then_doc_string(name):
    signature, doc = METHODS[name]
    expected = f"{signature}\n" if doc is None else f"{signature}\n\n{doc}\n"
    assert getattr(PythonLineTokenizer, name).__doc__ == expected


# --- argument passing --------------------------------------------------------


@pytest.mark.parametrize(
    "method, args",
    [
        ("tokenize", {"arg0": "x"}),
        ("tokenize", {"line": "x"}),
        ("format_tokens", {"arg0": ["x"]}),
        ("format_tokens", {"tokens": ["x"]}),
        ("tokens_match", {"arg0": ["x"], "arg1": ["y"]}),
        ("tokens_match", {"a": ["x"], "b": ["y"]}),
    ],
)
def test_unnamed_arguments_refuse_keywords(tok, method, args):
    with pytest.raises(TypeError):
        getattr(tok, method)(**args)


def test_one_unnamed_argument_by_keyword_fails_even_after_a_positional(tok):
    with pytest.raises(TypeError):
        tok.tokens_match(["x"], arg1=["y"])


@pytest.mark.parametrize(
    "call",
    [
        lambda t: t.tokenize(),
        lambda t: t.tokenize("x", "y"),
        lambda t: t.join_tokens(),
        lambda t: t.join_tokens(["x"], tokens=["x"]),
        lambda t: t.join_tokens(["x"], width=[1]),
        lambda t: t.reformat_lines(["x"], False, False, False),
        lambda t: t.reformat_buffer(text="x"),
        lambda t: t.is_oneline_statement(token=["if"]),
    ],
    ids=[
        "missing", "extra", "missing-required", "twice", "unknown-keyword",
        "too-many", "wrong-name", "wrong-name-2",
    ],
)
def test_bad_argument_lists_raise_type_error(tok, call):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        call(tok)


def test_join_tokens_defaults_and_keywords(tok):
    tokens = ["x", "=", "1"]
    filled = "x   =   1"
    assert tok.join_tokens(tokens) == "x = 1"
    assert tok.join_tokens(tokens, [3, 4, 4]) == "x = 1"  # no codes, no fill
    assert tok.join_tokens(tokens, [3, 4, 4], ["L", "L", "L"]) == filled
    assert tok.join_tokens(tokens, [3, 4, 4], ["L", "L", "L"], False) == filled
    assert (
        tok.join_tokens(
            skip_formatting=False, justifications=["L"] * 3, widths=[3, 4, 4], tokens=tokens
        )
        == filled
    )
    assert tok.join_tokens(tokens=["a", "b"], skip_formatting=True) == "ab"
    assert tok.join_tokens(["a", "b"], [], [], True) == "ab"
    assert tok.join_tokens(["a", "b"], skip_formatting=True, widths=[3, 1],
                           justifications=["R", "L"]) == "  ab"


def test_is_oneline_statement_by_position_or_keyword(tok):
    tokens = ["if", "x", ":", "pass"]
    assert tok.is_oneline_statement(tokens) is True
    assert tok.is_oneline_statement(tokens=tokens) is True


def test_reformat_lines_defaults_and_keywords(tok):
    assert tok.reformat_lines(BLOCK) == ALIGNED
    assert tok.reformat_lines(BLOCK, True) == FENCED
    assert tok.reformat_lines(BLOCK, False, False) == ALIGNED
    assert tok.reformat_lines(lines=BLOCK, add_fmt_tag=True) == FENCED
    assert tok.reformat_lines(BLOCK, debug=False, add_fmt_tag=True) == FENCED


def test_reformat_buffer_defaults_and_keywords(tok):
    code = "x = 1\nyy = 2\n"
    plain = "".join(f"{line}\n" for line in ALIGNED)
    fenced = "".join(f"{line}\n" for line in FENCED)
    assert tok.reformat_buffer(code) == plain
    assert tok.reformat_buffer(code, True) == fenced
    assert tok.reformat_buffer(code, True, False) == fenced
    assert tok.reformat_buffer(code=code, add_fmt_tag=True) == fenced
    assert tok.reformat_buffer(code, debug=False) == plain


# --- conversions -----------------------------------------------------------


def test_tuples_are_accepted_for_string_lists(tok):
    assert tok.tokens_match(("x", "=", "1"), ("yy", "=", "2")) is True
    assert tok.format_tokens(("f", "(", "x", ")")) == ["f", "(", "x", ")"]
    assert tok.join_tokens(("x", "=", "1"), (3, 4, 4), ("L", "L", "L")) == "x   =   1"
    assert tok.is_oneline_statement(("else", ":", "pass")) is True
    assert tok.reformat_lines(tuple(BLOCK)) == ALIGNED


@pytest.mark.parametrize("bad", ["x = 1", None, 3, ["x", 1], ["x", None]])
def test_string_lists_refuse_non_sequences_and_bad_items(tok, bad):
    with pytest.raises(TypeError):
        tok.format_tokens(bad)
    with pytest.raises(TypeError):
        tok.reformat_lines(bad)


def test_string_lists_accept_bytes_items(tok):
    assert tok.tokens_match([b"x", b"="], ["long", "="]) is True
    assert tok.reformat_lines([b"x = 1", "yy = 2"]) == ALIGNED


@pytest.mark.parametrize("line", ["x = f'{a}' + 1e-5  # note", "café = 1", "π = 'ü'  # ß"])
def test_bytes_for_str_gives_same_result(tok, line):
    assert tok.tokenize(line.encode()) == tok.tokenize(line)
    assert tok.tokenize(bytearray(line.encode())) == tok.tokenize(line)
    assert tok.reformat_buffer(line.encode()) == tok.reformat_buffer(line)


@pytest.mark.parametrize("bad", [None, 1, ["x"], "\udc80"])
def test_str_refuses_other_types_and_lone_surrogates(tok, bad):
    with pytest.raises(TypeError):
        tok.tokenize(bad)


def test_result_that_is_not_utf8_raises_unicode_decode_error(tok):
    # Bytes are passed through unchecked; a token made of a stray byte above
    # 0x7F cannot become a str.
    with pytest.raises(UnicodeDecodeError):
        tok.tokenize(b"x = \xff")
    with pytest.raises(UnicodeDecodeError):
        tok.reformat_buffer(b"\xe9 = 1\n")


class Truthy:
    def __bool__(self):
        return True


class Falsy:
    def __bool__(self):
        return False


@pytest.mark.parametrize(
    "flag, fenced", [(True, True), (False, False), (None, False), (Truthy(), True), (Falsy(), False)]
)
def test_bool_arguments_take_none_as_false_and_honour_bool(tok, capfd, flag, fenced):
    expected = FENCED if fenced else ALIGNED
    assert tok.reformat_lines(BLOCK, add_fmt_tag=flag) == expected
    assert tok.reformat_buffer("x = 1\nyy = 2", flag) == "".join(f"{x}\n" for x in expected)
    assert tok.join_tokens(["a", "b"], skip_formatting=flag) == ("ab" if fenced else "a b")
    tok.reformat_lines(["pass"], debug=flag)
    assert capfd.readouterr().out == ("reformat 0pass\n" if fenced else "")


@pytest.mark.parametrize("flag", ["", "yes", b"", [], object()])
def test_bool_refuses_objects_without_truth_value(tok, flag):
    with pytest.raises(TypeError):
        tok.reformat_lines(BLOCK, add_fmt_tag=flag)
    with pytest.raises(TypeError):
        tok.join_tokens(["a"], skip_formatting=flag)


@pytest.mark.parametrize("widths", [[3.0, 4, 4], [3, 4, 2**31], [3, 4, -(2**31) - 1], [3, 4, "4"], 3])
def test_int_list_refuses_floats_and_out_of_range_items(tok, widths):
    with pytest.raises(TypeError):
        tok.join_tokens(["x", "=", "1"], widths, ["L", "L", "L"])


def test_int_list_accepts_the_32_bit_range(tok):
    # Both extremes convert; one width for three tokens disables filling.
    for extreme in (2**31 - 1, -(2**31)):
        assert tok.join_tokens(["x", "=", "1"], [extreme], ["L"]) == "x = 1"
    # The extreme negative width is simply not positive: that token stays unfilled.
    assert tok.join_tokens(["x", "=", "1"], [-(2**31), 4, 4], ["L", "L", "L"]) == "x =   1"


@pytest.mark.parametrize(
    "code, message",
    [
        (None, "Cannot convert None to a character"),
        ("", "Cannot convert empty string to a character"),
        ("€", "Character code point not in range(0x100)"),
        ("ab", "Expected a character, but multi-character string found"),
    ],
)
def test_justification_items_that_are_not_one_character(tok, code, message):
    with pytest.raises(ValueError) as info:
        tok.join_tokens(["x", "=", "1"], [3, 4, 4], ["L", code, "L"])
    assert str(info.value) == message


@pytest.mark.parametrize("codes", ["LLL", ["L", 1, "L"], None])
def test_justifications_refuse_other_types(tok, codes):
    with pytest.raises(TypeError):
        tok.join_tokens(["x", "=", "1"], [3, 4, 4], codes)


def test_latin1_justification_is_accepted_and_fills_nothing(tok):
    assert tok.join_tokens(["x", "=", "1"], [3, 4, 4], ["L", "é", "L"]) == "x   = 1"
    # U+00CC and U+00EC clear to 0xCC: no code either, whatever the 0x20 bit.
    assert tok.join_tokens(["x", "=", "1"], [3, 4, 4], ["Ì", "ì", "L"]) == "x = 1"


# Texts that are not ASCII: one, two and four bytes per character in a str.
WIDE_TEXTS = ["café = 1\nx = 'é'\n", "x  =  '—'  # —\nyy = 2\n", "s = '😀'\nlonger = 2\n"]


def _text_calls():
    tok = PythonLineTokenizer()
    return {
        "align": lambda t: _zorbel.align(t),
        "align fenced": lambda t: _zorbel.align(t, fences=True),
        "reformat_buffer": lambda t: tok.reformat_buffer(t),
        "reformat_lines": lambda t: tok.reformat_lines([t, t]),
        "verify_tokens": lambda t: _zorbel.verify_tokens(t, t),
        "python_tokens": lambda t: _zorbel.python_tokens(t),
        "token_error": lambda t: _zorbel.token_error(t),
    }


@pytest.mark.skipif(sys.implementation.name != "cpython", reason="str sizes of CPython")
@pytest.mark.parametrize("call", list(_text_calls()))
@pytest.mark.parametrize("text", WIDE_TEXTS)
def test_no_utf8_copy_stays_with_a_str_after_a_call(call, text):
    # CPython keeps a str's UTF-8 with the str once it is asked for it in
    # place; a text of 100 MB would keep 100 MB more for as long as it lives.
    text = "".join(list(text))  # a fresh str, never asked for its UTF-8
    size = sys.getsizeof(text)
    result = _text_calls()[call](text)
    assert sys.getsizeof(text) == size
    # The same result as from the text's bytes, which are read in place.
    assert result == _text_calls()[call](text.encode())


def test_reformat_lines_reads_wide_and_ascii_lines_together(tok):
    lines = ["x = 'é'", b"yy = 2", bytearray(b"zzz = 3"), "w = '😀'"]
    assert tok.reformat_lines(lines) == tok.reformat_lines([bytes(line, "utf-8") if isinstance(line, str)
                                                           else bytes(line) for line in lines])


@pytest.mark.parametrize("call", ["align", "reformat_buffer", "reformat_lines"])
def test_lone_surrogate_in_a_wide_text_is_refused(call):
    with pytest.raises(TypeError):
        _text_calls()[call]("x = 'é'\ny = '\udc80'\n")
