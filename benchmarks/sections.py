"""Figures of the pep8 style's sections on Black-formatted standard-library code.

    .venv/bin/python benchmarks/sections.py [--files 400] [--baseline DIR] [--keep DIR]
    .venv/bin/python benchmarks/sections.py --corpus DIR [--baseline DIR]

Copies an even sample of the running interpreter's standard library (test
folders left out) into a temporary folder, formats it with Black, and prints
for the installed `_zorbel` (and, with --baseline, for the build whose
`_zorbel` module lies in DIR, e.g. one of main, run in a child process on the
same text). With --corpus, the figures are those of every .py file under DIR
as it is, with no Black pass (e.g. build/corpora/stdlib of
scripts/blind_corpora.sh).

- lines changed by `align` (pep8 style, no fences);
- ragged neighbour pairs: neighbouring lines of one kind (`name = value`,
  `name: T`, dict entry, trailing comment) and indentation whose anchors stand
  at different columns (tests/anchor_check.py), before and after;
- changed lines of import statements;
- the columns added per changed line: median, 90th percentile, maximum;
- blocks, each two or more consecutive lines of one such kind and
  indentation: the lines of blocks already aligned by hand (their anchors at
  one display column, and more than one space before the anchor on at least
  one line, more than two before a comment) and how many of them changed;
  half-aligned blocks after `align` (some lines padded, yet the anchors not
  at one column); and the padding per padded block (the most columns added
  to one of its lines): mean and 90th percentile;
- fence lines per 1,000 lines with fences=True (both spellings);
- throughput: CPU-time median of `align` (pep8) and of
  `PythonLineTokenizer.reformat_buffer` over the same Black-formatted files,
  and their ratio.
"""
from __future__ import annotations

import argparse
import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tokenize

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))


def sample(count: int) -> list:
    from safe_corpus import stdlib_files

    files = [p for p in stdlib_files() if os.path.getsize(p) < 60_000 and "test" not in p]
    step = max(1, len(files) // count)
    return files[::step][:count]


def black_texts(count: int, keep: str | None) -> str:
    folder = keep or tempfile.mkdtemp(prefix="zorbel_sections_")
    if not os.listdir(folder) if os.path.isdir(folder) else True:
        os.makedirs(folder, exist_ok=True)
        for index, path in enumerate(sample(count)):
            shutil.copyfile(path, os.path.join(folder, f"m{index:04d}_{os.path.basename(path)}"))
        subprocess.run([sys.executable, "-m", "black", "-q", str(folder)], capture_output=True)
    return folder


def read_texts(folder: str, tokenizable: bool = False) -> list:
    """The text of every .py file under `folder` that decodes as UTF-8, in a
    fixed order; with `tokenizable`, only those that the running
    interpreter's tokenize module reads (the figures of lines of one kind
    need its tokens)."""
    texts = []
    for directory, subdirs, names in os.walk(folder):
        subdirs.sort()
        for name in sorted(names):
            if not name.endswith(".py"):
                continue
            try:
                with open(os.path.join(directory, name), encoding="utf-8") as handle:
                    text = handle.read()
                if tokenizable:
                    list(tokenize.generate_tokens(io.StringIO(text).readline))
            except (UnicodeDecodeError, OSError, tokenize.TokenError, SyntaxError):
                continue
            texts.append(text)
    return texts


def cpu(fn, repeats: int) -> float:
    times = []
    for _ in range(repeats):
        start = time.process_time()
        fn()
        times.append(time.process_time() - start)
    return statistics.median(times)


def figures(folder: str, repeats: int, tokenizable: bool = False) -> dict:
    import _zorbel
    from anchor_check import block_figures, changed_import_lines, padding_per_line, ragged_pairs

    texts = read_texts(folder, tokenizable)
    lines = sum(t.count("\n") for t in texts)
    changed = ragged_before = ragged_after = imports = 0
    padding = []
    aligned_lines = aligned_changed = half_blocks = half_lines = 0
    block_padding = []
    fence_lines = {"module": 0, "black": 0}
    for text in texts:
        result = _zorbel.align(text)
        changed += sum(a != b for a, b in zip(text.split("\n"), result.split("\n")))
        ragged_before += ragged_pairs(text)
        ragged_after += ragged_pairs(result)
        imports += changed_import_lines(text, result)
        padding += padding_per_line(text, result)
        blocks = block_figures(text, result)
        aligned_lines += blocks.aligned_lines
        aligned_changed += blocks.aligned_lines_changed
        half_blocks += blocks.half_aligned_blocks
        half_lines += blocks.half_aligned_lines
        block_padding += blocks.padded_blocks
        for spelling in fence_lines:
            fenced = _zorbel.align(text, fences=True, fence_style=spelling)
            fence_lines[spelling] += fenced.count("\n") - text.count("\n")
    padding.sort()
    block_padding.sort()
    tokenizer = _zorbel.PythonLineTokenizer()
    align_s = cpu(lambda: [_zorbel.align(t) for t in texts], repeats)
    reformat_s = cpu(lambda: [tokenizer.reformat_buffer(t) for t in texts], repeats)
    return {
        "files": len(texts),
        "lines": lines,
        "lines changed": changed,
        "ragged pairs, Black": ragged_before,
        "ragged pairs, aligned": ragged_after,
        "changed import lines": imports,
        "padding median": statistics.median(padding) if padding else 0,
        "padding p90": padding[int(0.9 * (len(padding) - 1))] if padding else 0,
        "padding max": padding[-1] if padding else 0,
        "lines of blocks aligned by hand": aligned_lines,
        "  of those, changed": aligned_changed,
        "half-aligned blocks": half_blocks,
        "  their lines": half_lines,
        "padded blocks": len(block_padding),
        "padding per block mean": round(statistics.mean(block_padding), 2) if block_padding else 0,
        "padding per block p90": (
            block_padding[int(0.9 * (len(block_padding) - 1))] if block_padding else 0
        ),
        "fence lines / 1,000 (module)": round(1000 * fence_lines["module"] / lines, 1),
        "fence lines / 1,000 (black)": round(1000 * fence_lines["black"] / lines, 1),
        "align pep8 s": round(align_s, 3),
        "reformat_buffer s": round(reformat_s, 3),
        "align / reformat_buffer throughput": round(reformat_s / align_s, 2),
    }


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--files", type=int, default=400)
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--baseline", metavar="DIR", help="a folder holding another build's _zorbel")
    ap.add_argument("--keep", metavar="DIR", help="the folder of Black-formatted files (made when empty)")
    ap.add_argument(
        "--corpus", metavar="DIR", help="measure the .py files under DIR as they are"
    )
    ap.add_argument("--measure", metavar="DIR", help=argparse.SUPPRESS)
    ap.add_argument("--tokenizable", action="store_true", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.measure:
        print(json.dumps(figures(args.measure, args.repeats, tokenizable=args.tokenizable)))
        return
    folder = os.path.abspath(args.corpus) if args.corpus else black_texts(args.files, args.keep)
    tokenizable = bool(args.corpus)  # a corpus may hold syntax newer than this interpreter's
    columns = {"this build": figures(folder, args.repeats, tokenizable)}
    if args.baseline:
        env = dict(os.environ, PYTHONPATH=os.path.abspath(args.baseline))
        out = subprocess.run(
            [sys.executable, __file__, "--measure", folder, "--repeats", str(args.repeats)]
            + ["--tokenizable"] * tokenizable,
            env=env, capture_output=True, text=True, check=True,
        )
        columns = {"baseline": json.loads(out.stdout), **columns}
    if args.corpus:  # the text before is the corpus's own, not Black's
        columns = {
            name: {k.replace(", Black", ", as written"): v for k, v in figs.items()}
            for name, figs in columns.items()
        }
    names = list(columns)
    print(f"{'':<38}" + "".join(f"{n:>14}" for n in names))
    for key in columns[names[-1]]:
        print(f"{key:<38}" + "".join(f"{columns[n][key]:>14}" for n in names))
    if not args.keep and not args.corpus:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
