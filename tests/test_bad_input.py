"""Bad and extreme input through the Python API.

Every case runs in a fresh interpreter, so a crash is seen as a crash (and a
huge case cannot starve the test process). The interpreter must survive every
case and either return a result that passes the case's check or raise the
case's exception; a raised exception leaves no partial result behind.

Outside AddressSanitizer a child whose case may end in MemoryError runs with
its address space capped, so that a request for gigabytes ends as MemoryError
instead of taking the machine's memory. Under AddressSanitizer the cap cannot be set (the sanitizer
reserves terabytes of address space), and a failed allocation aborts there
instead of raising, so the cases that only end well by MemoryError are
skipped.
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import textwrap

import pytest

UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")
ADDRESS_CAP = 3 * 2**30

MAX_I32 = 2**31 - 1
BIG = 50 * 1000 * 1000

RUNNER = textwrap.dedent(
    """
    import json, resource, sys
    cap, setup, call, check = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    if cap:
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
    import _zorbel
    env = {"z": _zorbel.PythonLineTokenizer()}
    exec(setup, env)
    try:
        env["result"] = eval(call, env)
    except Exception as exc:
        print(json.dumps({"raised": type(exc).__name__, "message": str(exc)[:200]}))
    else:
        print(json.dumps({"raised": None, "check": bool(eval(check, env))}))
    """
)

OK = "returns"
MEMORY = "returns or MemoryError"

# (id, setup, call, outcome, check on `result` when it returns)
CASES = [
    # NUL bytes are ordinary bytes: nothing stops at them.
    ("nul aligned block", "", r"z.reformat_buffer('a = \'\x00\'\nbbb = \'\x00x\'\n')", OK,
     r"result == 'a   = \'\x00\'\nbbb = \'\x00x\'\n'"),
    ("nul token", "", r"z.tokenize('x\x00y')", OK, r"result == ['x', '\x00', 'y']"),
    ("nul in string and comment", "", r"z.tokenize('s = \'\x00\' # \x00 end')", OK,
     r"result == ['s', '=', '\'\x00\'', '# \x00 end']"),
    ("nul lines", "", r"z.reformat_lines(['\x00', '\x00\x00', ''])", OK,
     r"result == ['\x00', '\x00\x00', '']"),
    # A str that has no UTF-8 form does not convert.
    ("surrogate buffer", "", r"z.reformat_buffer('x = \'\ud800\'\n')", "TypeError", ""),
    ("surrogate tokenize", "", r"z.tokenize('\udfff')", "TypeError", ""),
    ("surrogate in lines", "", r"z.reformat_lines(['x = 1', 'y = \'\ud83d\''])", "TypeError", ""),
    ("surrogate token", "", r"z.join_tokens(['a', '\udc80'])", "TypeError", ""),
    # bytes go in byte for byte; a result that is not UTF-8 does not come back.
    ("utf-8 bytes", "", r"z.reformat_buffer(b'a = 1\nbbb = 22\n')", OK,
     r"result == 'a   = 1\nbbb = 22\n'"),
    ("bad bytes buffer", "", r"z.reformat_buffer(b'x = \'\xff\'\n')", "UnicodeDecodeError", ""),
    ("bad bytes tokenize", "", r"z.tokenize(b'ok = \'\xc3\'')", "UnicodeDecodeError", ""),
    ("bad bytes last line", "", r"z.reformat_lines([b'a = 1', b'b = 2', b'# \xfe\xff'])",
     "UnicodeDecodeError", ""),
    ("bad bytes token", "", r"z.join_tokens([b'x', b'\x80'], [3, 3], ['R', 'R'])",
     "UnicodeDecodeError", ""),
    ("bad bytes format", "", r"z.format_tokens([b'=', b'\xe2\x82'])", "UnicodeDecodeError", ""),
    # A 50 MB line: many small tokens, and one long token.
    ("50 MB line of tokens", f"line = 'x = [' + '1, ' * {BIG // 3} + ']'",
     "z.reformat_buffer(line)", OK, "result == line + '\\n'"),
    ("50 MB line in lines", f"line = 'call(' + 'name_1, ' * {BIG // 8} + ')  '",
     "z.reformat_lines([line])", OK, "result == [line.rstrip()]"),
    ("50 MB string token", f"line = 's = \"' + 'ab\\\\\"' * {BIG // 4} + '\"'",
     "z.tokenize(line)", OK, "result == ['s', '=', line[4:]]"),
    # A million empty (and blank) lines.
    ("million empty lines", "", "z.reformat_buffer('\\n' * 10**6)", OK, "result == '\\n' * 10**6"),
    ("million blank lines", "", "z.reformat_buffer(' \\t\\n' * 10**6, True)", OK,
     "result == '\\n' * 10**6"),
    ("million empty items", "", "z.reformat_lines([''] * 10**6, True)", OK,
     "result == [''] * 10**6"),
    # 10,000 nested brackets, balanced and not; layout only changes spaces.
    ("nested aligned", "src = 'a = ' + '(' * 10**4 + '1' + ')' * 10**4 + '\\n'"
     " + 'bb = ' + '[' * 10**4 + '2' + ']' * 10**4 + '\\n'",
     "z.reformat_buffer(src, True)", OK, "result.replace(' ', '') == src.replace(' ', '')"),
    ("nested same shape", "src = ('xy = ' + '(' * 10**4 + '-1' + ')' * 10**4 + '\\n') * 3",
     "z.reformat_buffer(src)", OK,
     "result.replace(' ', '') == src.replace(' ', '') and result.count('\\n') == 3"),
    ("only openers", "src = ('f' + '([{' * 10**4 + '\\n') * 2", "z.reformat_buffer(src)", OK,
     "result.replace(' ', '') == src"),
    ("only closers", "src = (')]}' * 10**4 + '\\n') * 2", "z.reformat_buffer(src)", OK,
     "result.replace(' ', '') == src"),
    ("nested format", "toks = ['('] * 10**4 + ['x', '+', '-', 'y'] + [')'] * 10**4",
     "z.format_tokens(toks)", OK, "[t.strip() for t in result] == toks"),
    # Widths at the edge of a 32-bit integer.
    ("width max, left", "", f"z.join_tokens(['x'], [{MAX_I32}], ['L'])", MEMORY,
     "result == 'x'"),
    ("widths min", "", f"z.join_tokens(['x', 'y'], [{-MAX_I32 - 1}] * 2, ['R', 'R'])", OK,
     "result == 'x y'"),
    ("width 2**31", "", f"z.join_tokens(['x'], [{MAX_I32 + 1}], ['R'])", "TypeError", ""),
]

# Cases that would hold several gigabytes at once without the address-space
# cap: they run only where the cap can be set (not under AddressSanitizer).
HEAVY = [
    ("width max, right", "", f"z.join_tokens(['x'], [{MAX_I32}], ['R'])", MEMORY,
     f"len(result) == {MAX_I32} and result.endswith(' x')"),
    ("width max, centred", "", f"z.join_tokens(['x'], [{MAX_I32}], ['c'])", MEMORY,
     f"len(result) == {MAX_I32 // 2 + 1} and result.endswith(' x')"),
    ("widths max, three tokens", "", f"z.join_tokens(['x', 'y', 'z'], [{MAX_I32}] * 3, ['R'] * 3)",
     MEMORY, f"len(result) == 3 * {MAX_I32}"),
]


def run_case(setup: str, call: str, check: str, cap: int = 0) -> dict:
    proc = subprocess.run(
        [sys.executable, "-c", RUNNER, str(cap), setup, call, check or "True"],
        capture_output=True, text=True, timeout=600,
    )
    assert proc.returncode == 0, (
        f"the interpreter did not survive (exit {proc.returncode}):\n{proc.stderr[-4000:]}"
    )
    return json.loads(proc.stdout.strip().splitlines()[-1])


def assert_outcome(got: dict, outcome: str) -> None:
    if outcome == OK:
        assert got["raised"] is None, got
        assert got["check"], "wrong result"
    elif outcome == MEMORY:
        assert got["raised"] in (None, "MemoryError"), got
        if got["raised"] is None:
            assert got["check"], "wrong result"
    else:
        assert got["raised"] == outcome, got


@pytest.mark.parametrize("setup, call, outcome, check", [c[1:] for c in CASES],
                         ids=[c[0] for c in CASES])
def test_bad_input(setup, call, outcome, check):
    cap = ADDRESS_CAP if outcome == MEMORY and not UNDER_ASAN else 0
    assert_outcome(run_case(setup, call, check, cap), outcome)


@pytest.mark.skipif(UNDER_ASAN, reason="needs the address-space cap, which ASan cannot run under")
@pytest.mark.parametrize("setup, call, outcome, check", [c[1:] for c in HEAVY],
                         ids=[c[0] for c in HEAVY])
def test_bad_input_heavy(setup, call, outcome, check):
    assert_outcome(run_case(setup, call, check, ADDRESS_CAP), outcome)
