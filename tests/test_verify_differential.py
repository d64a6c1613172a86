"""A differential of the same-program check against CPython itself.

Real code from the standard library is edited at random, only where white
space, backslash continuations and line breaks go: runs of blanks widened,
narrowed, removed or added, backslash-newlines inserted anywhere and at line
starts with new indentation, indentation changed with tabs and form feeds,
neighbouring tokens joined, line breaks added and removed.  Each "same"
verdict the check gives for a target is then put to that CPython (3.8 to
3.13, one process each): its `ast` and its comments must be those of the
source.  A verdict of "same" for another program fails the test, with the
seed that finds it again (ZORBEL_DIFFERENTIAL_SEED).

`make test` puts a few thousand "same" verdicts to each interpreter;
ZORBEL_TOKENS_FULL=1 (`make test-tokens`) many more.
"""
from __future__ import annotations

import ast
import json
import os
import random
import subprocess
import sys
import warnings
from pathlib import Path

import pytest

import _zorbel
from safe_corpus import read_source, stdlib_files

HERE = Path(__file__).resolve().parent
FIND_PYTHON = HERE.parent / "scripts" / "find-python.sh"
VERSIONS = ["3.8", "3.9", "3.10", "3.11", "3.12", "3.13"]
FULL = os.environ.get("ZORBEL_TOKENS_FULL") == "1"
SAME_WANTED = 9000 if FULL else 1500  # "same" verdicts put to each interpreter
TRIES_PER_SAME = 40  # edits tried, at most, per "same" verdict wanted


def interpreter(version):
    found = subprocess.run([str(FIND_PYTHON), version], capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.strip():
        return None
    return found.stdout.strip()


def chunks(rng, count):
    """`count` runs of whole top-level statements of standard-library files
    that parse here, each at most 60 lines."""
    paths = stdlib_files()
    found = []
    while len(found) < count:
        text = read_source(rng.choice(paths))
        if not text or "\x00" in text:
            continue
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                body = ast.parse(text).body
        except (SyntaxError, ValueError, RecursionError):
            continue
        if not body:
            continue
        lines = text.splitlines(keepends=True)
        for _ in range(8):
            first = rng.randrange(len(body))
            last = first
            while last + 1 < len(body) and rng.random() < 0.7:
                last += 1
            start = body[first].lineno - 1
            if getattr(body[first], "decorator_list", None):
                start = body[first].decorator_list[0].lineno - 1
            end = body[last].end_lineno
            if end - start <= 60:
                found.append("".join(lines[start:end]))
                break
    return found


BLANKS = [" ", "  ", "    ", "\t", "\f", " \t", "\t ", "\f    ", "        "]
INDENTS = ["", " ", "  ", "    ", "        ", "\t", "\t    ", "    \t", "\f", "\f    ", " \f  "]


def edit_once(text, rng):
    """`text` with one random edit of its white space or line structure."""
    if not text:
        return text
    kind = rng.randrange(9)
    at = rng.randrange(len(text) + 1)
    if kind == 0:  # a run of blanks widened or added
        return text[:at] + rng.choice(BLANKS) + text[at:]
    if kind in (1, 2):  # a run of blanks narrowed or removed: tokens joined
        blanks = [i for i in range(len(text)) if text[i] in " \t\f"]
        if not blanks:
            return text
        i = rng.choice(blanks)
        j = i
        while j < len(text) and text[j] in " \t\f":
            j += 1
        keep = rng.randrange(j - i) if kind == 1 and j - i > 1 else 0
        return text[:i] + text[i:i + keep] + text[j:]
    if kind == 3:  # a backslash continuation anywhere
        return text[:at] + "\\\n" + rng.choice(INDENTS) + text[at:]
    if kind in (4, 5):  # at a line start, with new indentation after it
        starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n" and i + 1 < len(text)]
        s = rng.choice(starts)
        e = s
        while e < len(text) and text[e] in " \t\f":
            e += 1
        before = text[s:e] if rng.random() < 0.5 else rng.choice(INDENTS)
        after = text[s:e] if rng.random() < 0.5 else rng.choice(INDENTS)
        continuation = "\\\n" * rng.choice([1, 1, 1, 2])
        if kind == 5 and rng.random() < 0.3:
            continuation += rng.choice(["\n", "# note\n", "   # note\n"])
        return text[:s] + before + continuation + after + text[e:]
    if kind == 6:  # indentation changed: tabs, spaces and form feeds
        starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n" and i + 1 < len(text)]
        s = rng.choice(starts)
        e = s
        while e < len(text) and text[e] in " \t\f":
            e += 1
        return text[:s] + rng.choice(INDENTS) + text[e:]
    if kind == 7:  # a line break added
        return text[:at] + "\n" + rng.choice(INDENTS) + text[at:]
    breaks = [i for i, c in enumerate(text) if c == "\n"]  # a line break removed
    if not breaks:
        return text
    i = rng.choice(breaks)
    return text[:i] + rng.choice(["", " ", "\\\n"]) + text[i + 1:]


def edited(text, rng):
    for _ in range(rng.choice([1, 1, 2, 3])):
        text = edit_once(text, rng)
    return text


def same_verdicts(rng, target, wanted):
    """Pairs (source, edited) the check calls the same program under `target`."""
    sources = chunks(rng, max(50, wanted // 10))
    pairs = []
    for _ in range(wanted * TRIES_PER_SAME):
        source = rng.choice(sources)
        result = edited(source, rng)
        if result == source:
            continue
        verdict = _zorbel.verify_tokens(source, result, target_version=target)[0]
        if verdict == "same":
            pairs.append((source, result))
            if len(pairs) == wanted:
                break
    return pairs


def test_no_same_verdict_is_another_program(tmp_path):
    seed = int(os.environ.get("ZORBEL_DIFFERENTIAL_SEED") or random.randrange(2**32))
    rng = random.Random(seed)
    running = []
    for version in VERSIONS:
        python = interpreter(version)
        if python is None:
            continue
        target = "py3" + version.split(".")[1]
        pairs = same_verdicts(rng, target, SAME_WANTED)
        given, answers = tmp_path / f"{target}.json", tmp_path / f"{target}.out"
        given.write_text(json.dumps(pairs), encoding="utf-8", errors="surrogatepass")
        process = subprocess.Popen(
            [python, str(HERE / "differential_truth.py"), str(given), str(answers)]
        )
        running.append((version, target, pairs, process, answers))
    if not running:
        pytest.skip("no CPython 3.8-3.13 on this machine")
    counted, wrong = {}, []
    for version, target, pairs, process, answers in running:
        assert process.wait(timeout=900) == 0, f"the truth under {version} failed"
        found = json.loads(answers.read_text(encoding="utf-8"))
        tally = {}
        for (source, result), answer in zip(pairs, found):
            key = answer if answer in ("same", "skip", "unchecked") else "different"
            tally[key] = tally.get(key, 0) + 1
            if key == "different":
                wrong.append((version, answer, source, result))
        counted[version] = tally
    print(f"\ndifferential, seed {seed}:")
    for version, tally in counted.items():
        print(f"  CPython {version}: {tally}")
    confirmed = sum(t.get("same", 0) for t in counted.values())
    print(f"  {confirmed} 'same' verdicts confirmed, {len(wrong)} refuted")
    shown = [
        f"CPython {version} ({answer}):\n{source!r}\n->\n{result!r}"
        for version, answer, source, result in wrong[:3]
    ]
    assert not wrong, f"seed {seed}: {len(wrong)} 'same' verdicts for another program\n" + (
        "\n\n".join(shown))
    assert confirmed >= len(running) * SAME_WANTED // 2, (seed, counted)
