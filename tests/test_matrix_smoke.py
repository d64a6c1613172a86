"""Checks that must hold on every interpreter and char signedness the module is
built for (scripts/test-matrix.sh): bytes are handled as unsigned values, UTF-8
text passes through whole, and each build knows the interpreter it was made for."""

import os
import platform
import subprocess
import sys
from pathlib import Path

import pytest

import _zorbel

ROOT = Path(__file__).resolve().parent.parent


@pytest.fixture(scope="module")
def tk():
    return _zorbel.PythonLineTokenizer()


def test_module_imports_with_its_class():
    assert _zorbel.__doc__ == "A module that wraps PythonLineTokenizer using pybind11"
    assert isinstance(_zorbel.PythonLineTokenizer(), _zorbel.PythonLineTokenizer)


@pytest.mark.parametrize(
    "line, tokens",
    [
        ("café = 1", ["café", "=", "1"]),
        ("π2 = x", ["π2", "=", "x"]),
        ("ÿ_ = 'é'  # ü", ["ÿ_", "=", "'é'", "# ü"]),
        ("x = \u20ac", ["x", "=", "\u20ac"]),
        ("\u00e9t\u00e9(\u00c0)", ["\u00e9t\u00e9", "(", "\u00c0", ")"]),
    ],
)
def test_tokenize_keeps_utf8_bytes_whole(tk, line, tokens):
    # Every byte of a multi-byte character is at or above 0x80: read as a
    # signed char it would be negative and split the identifier.
    assert tk.tokenize(line) == tokens


@pytest.mark.parametrize("code", ["L", "l"])
def test_join_tokens_left_code_fills(tk, code):
    assert tk.join_tokens(["x", "=", "1"], [3, 4, 4], [code] * 3) == "x   =   1"


@pytest.mark.parametrize("code", ["R", "r"])
def test_join_tokens_right_code_fills(tk, code):
    assert tk.join_tokens(["x", "=", "1"], [3, 4, 4], [code] * 3) == "  x   =   1"


@pytest.mark.parametrize("code", ["C", "c"])
def test_join_tokens_centre_code_fills(tk, code):
    assert tk.join_tokens(["x", "=", "1"], [3, 5, 4], [code] * 3) == " x   =    1"


def test_join_tokens_codes_from_u0080_to_u00ff_never_fill(tk):
    # Each becomes one byte 0x80..0xFF. With its 0x20 bit cleared none of them
    # is "L", "R" or "C", whether plain char is signed or not ("Ì" is 0xCC,
    # "ì" 0xEC, "Ò" 0xD2, "Ã" 0xC3: 0x4C, 0x52 and 0x43 plus 0x80).
    unfilled = [
        chr(cp)
        for cp in range(0x80, 0x100)
        if tk.join_tokens(["x", "=", "1"], [3, 4, 4], ["L", chr(cp), "L"]) == "x   = 1"
    ]
    assert unfilled == [chr(cp) for cp in range(0x80, 0x100)]


@pytest.mark.parametrize("code", ["é", "\u00cc", "\u00ec", "\u00d2", "\u00c3", "\u00ff", "\u0080"])
def test_join_tokens_high_byte_code_leaves_token_unfilled(tk, code):
    assert tk.join_tokens(["x", "=", "1"], [3, 4, 4], [code, "L", "L"]) == "x =   1"


def test_reformat_buffer_aligns_a_small_buffer(tk):
    code = "a = 1\nbcd = 22\n\nif x: return y\n"
    assert tk.reformat_buffer(code, True) == (
        "#             fmt: off\n"
        "a   = 1\n"
        "bcd = 22\n"
        "#             fmt: on\n"
        "\n"
        "#             fmt: off\n"
        "if x: return y\n"
        "#             fmt: on\n"
    )


def test_reformat_buffer_aligns_non_ascii_names_by_bytes(tk):
    # Widths count bytes: "é" is two, so "é" lines up with "ab".
    assert tk.reformat_buffer("é = 1\nab = 22\nx = 3\n") == "é = 1\nab = 22\nx  = 3\n"


# --- the build refuses other interpreter versions -------------------------------

# CPython versions a build can be tried under. A build for one version is
# loaded by another, which must refuse it in the version check at import.
CPYTHONS = ("3.10", "3.11", "3.12", "3.13")

# Lazy binding: 3.13 dropped a function that 3.10 to 3.12 builds link against
# and added its replacement, so with the default RTLD_NOW a build for one side
# fails in dlopen under the other before its init function could run. Lazily,
# only data symbols bind at load, and all of those exist in every version.
LOAD_BY_PATH = """
import importlib.machinery, importlib.util, os, sys
sys.setdlopenflags(os.RTLD_LAZY)
path = sys.argv[1]
loader = importlib.machinery.ExtensionFileLoader("_zorbel", path)
spec = importlib.util.spec_from_file_location("_zorbel", path, loader=loader)
try:
    importlib.util.module_from_spec(spec)
except ImportError as e:
    print(e)
    print(sys.version)
    sys.exit(0)
sys.exit("imported")
"""


def other_cpython(own):
    """The interpreter to load this build under: the next newer CPython found,
    else the next older one."""
    ordered = [v for v in CPYTHONS if v > own] + [v for v in reversed(CPYTHONS) if v < own]
    for version in ordered:
        found = subprocess.run(
            [str(ROOT / "scripts" / "find-python.sh"), version],
            capture_output=True,
            text=True,
            env={k: v for k, v in os.environ.items() if k != "PYTHON"},
        )
        if found.returncode == 0:
            return version, found.stdout.strip()
    return None, None


@pytest.mark.skipif(
    platform.python_implementation() != "CPython",
    reason="only one PyPy is installed, and CPython cannot load a PyPy build",
)
def test_build_refuses_another_interpreter_version():
    own = "%d.%d" % sys.version_info[:2]
    version, python = other_cpython(own)
    if python is None:
        pytest.skip("no other CPython from 3.10 to 3.13 found")
    run = subprocess.run(
        [python, "-c", LOAD_BY_PATH, _zorbel.__file__], capture_output=True, text=True
    )
    assert run.returncode == 0, run.stderr
    message, other_version = run.stdout.splitlines()
    assert other_version.startswith(version)
    assert message == (
        f"Python version mismatch: module was compiled for Python {own}, "
        f"but the interpreter version is incompatible: {other_version}."
    )
