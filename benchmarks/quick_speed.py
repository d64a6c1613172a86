"""Quick speed and memory figures for `reformat_buffer` on the standard library.

    python benchmarks/quick_speed.py [--repeats N] [--no-tokenize] [--no-memory]

Prints MB/s called file by file (fences off and on, median of N repeats),
the ratio to the standard library's `tokenize` module on the same files,
the time of 1 MB against 100 MB of the corpus repeated, and the peak RSS of
a fresh process that reformats the 100 MB buffer, as a multiple of its UTF-8
size.
"""

import argparse
import io
import os
import resource
import statistics
import subprocess
import sys
import time
import tokenize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus import stdlib_sources  # noqa: E402

import _zorbel  # noqa: E402

MB = 1_000_000


def median_time(fn, repeats):
    # CPU time of this process: steadier than wall time on a shared machine,
    # and the same thing for single-threaded work.
    times = []
    for _ in range(repeats):
        t0 = time.process_time()
        fn()
        times.append(time.process_time() - t0)
    return statistics.median(times)


def file_by_file(tok, texts, fenced):
    def run():
        for text in texts:
            try:
                tok.reformat_buffer(text, fenced)
            except UnicodeDecodeError:
                pass  # a result that is not UTF-8 still did the work
    return run


def stdlib_tokenize(texts):
    def run():
        for text in texts:
            try:
                for _ in tokenize.generate_tokens(io.StringIO(text).readline):
                    pass
            except (tokenize.TokenError, IndentationError, SyntaxError):
                pass
    return run


def repeated_buffer(texts, size):
    """The corpus repeated and cut to `size` characters."""
    corpus = "".join(texts)
    parts = [corpus] * (size // len(corpus)) + [corpus[: size % len(corpus)]]
    return "".join(parts)


def peak_memory_child(size):
    """Runs in a fresh process: reformats `size` characters of the repeated
    corpus and prints the figures."""
    texts = [t for _, t in stdlib_sources()]
    buf = repeated_buffer(texts, size)
    del texts
    utf8 = len(buf.encode())
    base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    tok = _zorbel.PythonLineTokenizer()
    try:
        out = tok.reformat_buffer(buf)
        out_size = sys.getsizeof(out)
    except UnicodeDecodeError:
        out_size = 0
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(utf8, sys.getsizeof(buf), out_size, base, peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--no-tokenize", action="store_true")
    parser.add_argument("--no-memory", action="store_true")
    parser.add_argument("--child", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        peak_memory_child(args.child)
        return

    # First, while this process is small: a forked child starts with its
    # parent's peak RSS as its own.
    if not args.no_memory:
        out = subprocess.run([sys.executable, __file__, "--child", str(100 * MB)],
                             check=True, capture_output=True, text=True).stdout
        utf8, in_size, out_size, base, peak = map(int, out.split())
        print(f"100 MB buffer: UTF-8 {utf8 / MB:.1f} MB, input str {in_size / MB:.1f} MB, "
              f"output str {out_size / MB:.1f} MB, RSS before call {base / MB:.1f} MB, "
              f"peak RSS {peak / MB:.1f} MB = {peak / utf8:.2f}x UTF-8 size "
              f"(the call itself: {(peak - base) / utf8:.2f}x)")

    texts = [t for _, t in stdlib_sources()]
    size = sum(len(t.encode()) for t in texts) / MB
    tok = _zorbel.PythonLineTokenizer()
    print(f"corpus: {len(texts)} files, {size:.1f} MB UTF-8")

    plain = median_time(file_by_file(tok, texts, False), args.repeats)
    fenced = median_time(file_by_file(tok, texts, True), args.repeats)
    print(f"reformat_buffer file by file: {size / plain:7.1f} MB/s ({plain:.3f} s)")
    print(f"  with fences:                 {size / fenced:7.1f} MB/s ({fenced:.3f} s)")

    if not args.no_tokenize:
        t = median_time(stdlib_tokenize(texts), 1)
        print(f"stdlib tokenize module:        {size / t:7.2f} MB/s ({t:.2f} s); "
              f"zorbel / tokenize = {t / plain:.1f}x")

    # Linearity. The 1 MB prefix of the corpus is ASCII while 100 MB of it
    # holds characters beyond U+FFFF, so its str takes 4 bytes a character
    # and converts more slowly; the same figures over UTF-8 bytes show the
    # cost of the reformat alone.
    one = repeated_buffer(texts, MB)
    hundred = repeated_buffer(texts, 100 * MB)
    for label, a, b in (("str", one, hundred), ("bytes", one.encode(), hundred.encode())):
        t1 = median_time(lambda: tok.reformat_buffer(a), args.repeats)
        t100 = median_time(lambda: tok.reformat_buffer(b), max(1, args.repeats // 2))
        print(f"linearity ({label}): 1 MB {t1 * 1000:.1f} ms, 100 MB {t100:.2f} s, "
              f"ratio {t100 / t1:.1f} (limit 110)")

if __name__ == "__main__":
    main()
