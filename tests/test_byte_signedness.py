"""Bytes from 0x80 to 0xFF behave the same whether plain char is signed
(x86_64) or unsigned (AArch64); `make test-unsigned` runs the suite on a build
with -funsigned-char. Every byte of a multi-byte UTF-8 character is in that
range, and so is a justification code from U+0080 to U+00FF."""

import pytest


@pytest.mark.parametrize(
    "line, tokens",
    [
        ("π2 = x", ["π2", "=", "x"]),
        ("ÿ_ = 'é'  # ü", ["ÿ_", "=", "'é'", "# ü"]),
        ("x = \u20ac", ["x", "=", "\u20ac"]),
        ("\u00e9t\u00e9(\u00c0)", ["\u00e9t\u00e9", "(", "\u00c0", ")"]),
    ],
)
def test_tokenize_keeps_utf8_characters_whole(tok, line, tokens):
    assert tok.tokenize(line) == tokens


@pytest.mark.parametrize(
    "widths, code, line",
    [
        ([3, 4, 4], "L", "x   =   1"),
        ([3, 4, 4], "l", "x   =   1"),
        ([3, 4, 4], "R", "  x   =   1"),
        ([3, 4, 4], "r", "  x   =   1"),
        ([3, 5, 4], "C", " x   =    1"),
        ([3, 5, 4], "c", " x   =    1"),
    ],
)
def test_join_tokens_letter_codes_fill(tok, widths, code, line):
    assert tok.join_tokens(["x", "=", "1"], widths, [code] * 3) == line


def test_join_tokens_codes_from_u0080_to_u00ff_never_fill(tok):
    # Each arrives as one byte 0x80..0xFF. With its 0x20 bit cleared none is
    # "L", "R" or "C", though "Ì" (0xCC), "Ò" (0xD2) and "Ã" (0xC3) are those
    # letters plus 0x80: a sign-extended or truncated compare would match them.
    filled = [
        chr(cp)
        for cp in range(0x80, 0x100)
        if tok.join_tokens(["x", "=", "1"], [3, 4, 4], ["L", chr(cp), "L"]) != "x   = 1"
    ]
    assert filled == []


@pytest.mark.parametrize("code", ["\u0080", "\u00c3", "\u00cc", "\u00d2", "\u00ec", "\u00ff"])
def test_join_tokens_high_code_on_first_token(tok, code):
    assert tok.join_tokens(["x", "=", "1"], [3, 4, 4], [code, "L", "L"]) == "x =   1"


def test_reformat_buffer_aligns_non_ascii_names_by_bytes(tok):
    # Widths count bytes: "é" is two, as wide as "ab".
    assert tok.reformat_buffer("é = 1\nab = 22\nx = 3\n") == "é = 1\nab = 22\nx  = 3\n"
