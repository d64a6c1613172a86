"""The core runs without the interpreter lock: threads align in parallel.

Each test raises the interpreter's switch interval so that a thread keeps the
lock until it gives it up.  Another thread can then run while a call is in
progress only if the call itself released the lock.
"""
from __future__ import annotations

import subprocess
import sys
import threading

import pytest

import _zorbel


@pytest.fixture
def long_switch_interval():
    previous = sys.getswitchinterval()
    sys.setswitchinterval(30.0)
    yield
    sys.setswitchinterval(previous)


@pytest.fixture(scope="module")
def texts(stdlib_sources):
    """A large buffer of standard-library code and a few single files."""
    big = "".join(text for _, text in stdlib_sources[:400])
    while len(big) < 8_000_000:
        big += big
    small = [text for _, text in stdlib_sources[400:420]]
    return big, small


def run_while_other_thread_is_in_call(call_in_thread, call_here):
    """Run `call_in_thread` in a thread; count calls of `call_here` that ran
    entirely while that thread was inside its call.  Returns (its result,
    our results)."""
    inside = threading.Event()
    state = {"in_call": False, "result": None}

    def worker():
        state["in_call"] = True
        inside.set()
        state["result"] = call_in_thread()
        state["in_call"] = False

    thread = threading.Thread(target=worker)
    thread.start()
    inside.wait()
    ours = []
    while state["in_call"]:
        result = call_here()
        if state["in_call"]:
            ours.append(result)
    thread.join()
    return state["result"], ours


@pytest.mark.parametrize("method", ["align", "reformat_buffer", "reformat_lines"])
def test_another_thread_aligns_while_the_core_runs(texts, long_switch_interval, method):
    big, small = texts
    tok = _zorbel.PythonLineTokenizer()
    if method == "align":
        big_call = lambda: _zorbel.align(big, fences=True)  # noqa: E731
        small_calls = [lambda t=t: _zorbel.align(t) for t in small]
    elif method == "reformat_buffer":
        big_call = lambda: tok.reformat_buffer(big, add_fmt_tag=True)  # noqa: E731
        small_calls = [lambda t=t: tok.reformat_buffer(t) for t in small]
    else:
        big_lines = big.split("\n")
        big_call = lambda: tok.reformat_lines(big_lines, add_fmt_tag=True)  # noqa: E731
        small_calls = [lambda t=t: tok.reformat_lines(t.split("\n")) for t in small]
    expected_big = big_call()
    expected_small = [call() for call in small_calls]

    turn = iter(range(10**9))

    def next_small():
        i = next(turn) % len(small_calls)
        return i, small_calls[i]()

    big_result, ours = run_while_other_thread_is_in_call(big_call, next_small)

    assert ours, "no call completed while the other thread was in the core"
    assert big_result == expected_big
    assert all(result == expected_small[i] for i, result in ours)


def test_reformat_lines_keeps_its_lines_alive_when_the_list_changes(texts):
    """Another thread empties the list during the call; the result is unaffected."""
    big, _ = texts
    tok = _zorbel.PythonLineTokenizer()
    lines = [line + " " for line in big.split("\n")[:200_000]]  # fresh str objects
    expected = tok.reformat_lines(list(lines))
    started = threading.Event()
    results = []

    def worker():
        started.set()
        results.append(tok.reformat_lines(lines))

    thread = threading.Thread(target=worker)
    thread.start()
    started.wait()
    lines.clear()  # the strings may be freed now, unless the call holds them
    thread.join()
    assert results == [expected]


# A bytearray can be resized or changed by another thread while the core
# reads it without the lock; the call reads the bytes it was given. Run in a
# fresh interpreter, so that a crash is seen as a crash.
BYTEARRAY_RUNNER = """
import sys, threading, _zorbel
sys.setswitchinterval(30.0)
original = b"x = 1\\nlong_name = 22\\n" * 400_000
tok = _zorbel.PythonLineTokenizer()
calls = {
    "align": lambda data: _zorbel.align(data[0], fences=True),
    "reformat_buffer": lambda data: tok.reformat_buffer(data[0]),
    "reformat_lines": lambda data: tok.reformat_lines(data),
}
call = calls[sys.argv[1]]
data = [bytearray(original)] if sys.argv[1] != "reformat_lines" else [
    bytearray(line) for line in original.split(b"\\n")[:3]] + [bytearray(original)]
expected = call([bytes(item) for item in data])
started = threading.Event()
results = []

def worker():
    started.set()
    results.append(call(data))

thread = threading.Thread(target=worker)
thread.start()
started.wait()  # the worker gives up the lock only inside the core
for item in data:
    del item[:]
    item.extend(b"# changed")
thread.join()
sys.exit(0 if results == [expected] else 3)
"""


@pytest.mark.parametrize("method", ["align", "reformat_buffer", "reformat_lines"])
def test_a_bytearray_changed_during_the_call_does_not_change_its_result(method):
    proc = subprocess.run([sys.executable, "-c", BYTEARRAY_RUNNER, method],
                          capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, f"exit {proc.returncode}:\n{proc.stderr[-4000:]}"
