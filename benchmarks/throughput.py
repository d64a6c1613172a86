"""Throughput, memory and linearity of zorbel, measured through the Python API.

Input: every ``.py`` file of the running interpreter's standard library, read
as text with its declared encoding, called file by file (the main figure), and
one 100 MB buffer made by repeating that corpus.

Every figure is the median of several repeats. Time is the process's CPU
time (user + system): on an idle machine it equals the wall-clock time, and on
a shared one it is not inflated by other processes (wall-clock times are kept
in the JSON too). The repeats of the file-by-file figures are interleaved (one
pass of each, then the next round), so that a burst of load on the machine
spreads over all of them instead of one.

Prints one table and writes the same figures as JSON (``results.json``), plus
a plot of time against input size (``scaling.png``) when matplotlib is there.

    python benchmarks/throughput.py [--repeats 5] [--json PATH] [--plot PATH]
"""

from __future__ import annotations

import argparse
import gc
import io
import json
import os
import platform
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time
import tokenize
from pathlib import Path

import _zorbel
from corpus import read_source, stdlib_files

HERE = Path(__file__).resolve().parent
MB = 1_000_000
BIG_SIZE = 100 * MB
SCALING_SIZES_MB = (1, 2, 5, 10, 20, 50, 100)


# --------------------------------------------------------------------------
# Corpus


def load_corpus() -> tuple[list[str], int]:
    """The text of every stdlib file that decodes; and how many did not."""
    texts = [read_source(path) for path in stdlib_files()]
    decoded = [t for t in texts if t is not None]
    return decoded, len(texts) - len(decoded)


def latin1_texts(texts: list[str]) -> list[str]:
    """The files whose every character is at most U+00FF. One character above
    that makes Python store a whole buffer at 2 or 4 bytes per character, so
    memory and scaling are also measured on a buffer of these files alone."""
    return [t for t in texts if not t or max(t) <= "\xff"]


def line_count(text: str) -> int:
    """Lines as reformat_buffer sees them: a final line feed opens no new line."""
    n = text.count("\n")
    return n if text.endswith("\n") or not text else n + 1


def utf8_size(text: str) -> int:
    return len(text.encode("utf-8", "surrogatepass"))


def shuffled_files(texts: list[str], size: int) -> list[str]:
    """Whole texts, shuffled once with a fixed seed and repeated, until they
    hold at least `size` UTF-8 bytes."""
    order = list(texts)
    random.Random(0).shuffle(order)
    parts, total = [], 0
    while total < size:
        for t in order:
            parts.append(t)
            total += utf8_size(t)
            if total >= size:
                break
    return parts


def big_buffer(texts: list[str], size: int) -> str:
    """The corpus, shuffled once with a fixed seed and repeated, cut at the
    last line feed at or before `size` UTF-8 bytes. Shuffling makes every
    prefix a mix of the whole corpus, so sizes compare like with like."""
    parts = shuffled_files(texts, size)
    data = "".join(parts).encode("utf-8")
    del parts
    cut = data.rfind(b"\n", 0, size) + 1
    return data[:cut].decode("utf-8")


# --------------------------------------------------------------------------
# Timing


def timed(fn, wall: list[float] | None = None) -> float:
    """CPU seconds of one call of `fn`; its wall-clock seconds go to `wall`."""
    gc.collect()
    gc.disable()
    try:
        w0, c0 = time.perf_counter(), time.process_time()
        fn()
        c1, w1 = time.process_time(), time.perf_counter()
    finally:
        gc.enable()
    if wall is not None:
        wall.append(w1 - w0)
    return c1 - c0


def make_cases(texts: list[str]):
    """(key, label, zorbel?, callable) for every file-by-file figure."""
    z = _zorbel.PythonLineTokenizer()
    reformat_buffer = z.reformat_buffer
    reformat_lines = z.reformat_lines
    align = _zorbel.align
    tok = z.tokenize
    split_files = [t[:-1].split("\n") if t.endswith("\n") else t.split("\n") for t in texts]
    all_lines = [line for lines in split_files for line in lines]
    tokenize_errors = [0]
    verify_bytes = [0]

    def rb_plain():
        for t in texts:
            reformat_buffer(t)

    def rb_fenced():
        for t in texts:
            reformat_buffer(t, True)

    crlf_texts = [t.replace("\n", "\r\n") for t in texts]

    def align_pep8():
        for t in texts:
            align(t)

    def align_grid():
        for t in texts:
            align(t, style="grid")

    def align_crlf():
        for t in crlf_texts:
            align(t)

    def rl_plain():
        for lines in split_files:
            reformat_lines(lines)

    def tokenize_lines():
        for line in all_lines:
            tok(line)

    def encode_decode():
        for t in texts:
            t.encode("utf-8").decode("utf-8")

    def split_join():
        for t in texts:
            "\n".join(t.split("\n"))

    # The equivalence check reads the source and the aligned result.
    pairs = [(t, align(t)) for t in texts]
    verify_bytes[0] = sum(utf8_size(a) + utf8_size(b) for a, b in pairs)
    verify_tokens = _zorbel.verify_tokens

    def verify():
        for source, result in pairs:
            verify_tokens(source, result)

    def tokenize_module():
        errors = 0
        for t in texts:
            try:
                for _ in tokenize.generate_tokens(io.StringIO(t).readline):
                    pass
            except (tokenize.TokenError, IndentationError, SyntaxError):
                errors += 1
        tokenize_errors[0] = errors

    cases = [
        ("reformat_buffer", "reformat_buffer", True, rb_plain),
        ("reformat_buffer_fenced", "reformat_buffer, add_fmt_tag", True, rb_fenced),
        ("align_pep8", "align, pep8 style", True, align_pep8),
        ("align_grid", "align, grid style", True, align_grid),
        ("align_crlf", "align, pep8 style, CR LF endings", True, align_crlf),
        ("reformat_lines", "reformat_lines (pre-split)", True, rl_plain),
        ("tokenize", "tokenize, every line", True, tokenize_lines),
        ("verify_tokens", "verify_tokens (source, aligned)", True, verify),
        ("floor_encode_decode", "floor: encode + decode", False, encode_decode),
        ("floor_split_join", "floor: split + join", False, split_join),
        ("stdlib_tokenize", "stdlib tokenize module", False, tokenize_module),
    ]
    return cases, (tokenize_errors, verify_bytes)


def measure_files(texts: list[str], repeats: int) -> tuple[dict, int]:
    cases, (tokenize_errors, verify_bytes) = make_cases(texts)
    times: dict[str, list[float]] = {key: [] for key, *_ in cases}
    walls: dict[str, list[float]] = {key: [] for key, *_ in cases}
    for r in range(repeats):
        for key, _, _, fn in cases:
            times[key].append(timed(fn, walls[key]))
        print(f"  round {r + 1}/{repeats} done", file=sys.stderr, flush=True)
    results = {}
    for key, label, is_zorbel, _ in cases:
        results[key] = {"label": label, "zorbel": is_zorbel, "seconds": times[key],
                        "median_s": statistics.median(times[key]),
                        "wall_seconds": walls[key], "median_wall_s": statistics.median(walls[key])}
    results["verify_tokens"]["bytes_read"] = verify_bytes[0]
    return results, tokenize_errors[0]


def measure_scaling(texts: list[str], repeats: int) -> list[dict]:
    """reformat_buffer over one buffer of each size, largest last."""
    z = _zorbel.PythonLineTokenizer()
    points = []
    for size_mb in SCALING_SIZES_MB:
        buf = big_buffer(texts, size_mb * MB)
        n = repeats if size_mb >= 20 else max(repeats, 15)
        walls: list[float] = []
        runs = [timed(lambda: z.reformat_buffer(buf), walls) for _ in range(n)]
        points.append({"size_mb": size_mb, "bytes": utf8_size(buf), "lines": line_count(buf),
                       "seconds": runs, "median_s": statistics.median(runs),
                       "wall_seconds": walls, "median_wall_s": statistics.median(walls)})
        print(f"  scaling {size_mb} MB done", file=sys.stderr, flush=True)
        del buf
    return points


# --------------------------------------------------------------------------
# Peak memory, measured in a fresh process


def read_status(field: str) -> int:
    """A VmHWM/VmRSS style field of /proc/self/status, in bytes."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise KeyError(field)


def peak_child(kind: str) -> None:
    """Builds the 100 MB buffer (of the whole corpus, or of its Latin-1 files
    when `kind` is "latin1"), resets the peak resident size, reformats the
    buffer once and prints the figures as JSON."""
    texts, _ = load_corpus()
    if kind == "latin1":
        texts = latin1_texts(texts)
    buf = big_buffer(texts, BIG_SIZE)
    del texts
    gc.collect()
    size = utf8_size(buf)
    z = _zorbel.PythonLineTokenizer()
    z.tokenize("x = 1")  # the module's first-use tables, outside the figure
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")  # resets VmHWM to the current resident size
        method = "VmHWM after clear_refs"
    except OSError:
        method = "ru_maxrss (includes building the buffer)"
    rss_before = read_status("VmRSS")
    out = z.reformat_buffer(buf)
    peak = read_status("VmHWM")
    if method.startswith("ru_maxrss"):
        import resource
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    rss_after = read_status("VmRSS")
    print(json.dumps({
        "buffer_bytes": size, "buffer_str_bytes": sys.getsizeof(buf),
        "output_str_bytes": sys.getsizeof(out),
        "rss_before_call": rss_before, "rss_after_call": rss_after,
        "peak_rss": peak, "peak_multiple": peak / size, "method": method,
    }))


def measure_peak(kind: str) -> dict:
    proc = subprocess.run([sys.executable, __file__, "--peak-child", kind], capture_output=True,
                          text=True, check=True)
    return json.loads(proc.stdout.strip().splitlines()[-1])


# --------------------------------------------------------------------------
# The core on one buffer of each size: align (with and without a fence
# comment), the token check, against counting line feeds in the same bytes;
# and the peak memory of each call in a fresh process per size.

# A real `# fmt: off` / `# fmt: on` pair at the top: align then maps the
# statements of the whole text (where zorbel's own fences may be to take out).
FMT_HEAD = "# fmt: off\nPAIRS = [1,  2]\n# fmt: on\n"
# One character of two bytes per character in a str, and one of four.
WIDE_HEAD = "# \u2014\n"
CORE_KINDS = ("ascii", "ascii_fmt", "wide", "corpus")
CORE_KIND_LABELS = {
    "ascii": "ASCII files",
    "ascii_fmt": "ASCII files + a fmt: off/on pair",
    "wide": "ASCII files + one U+2014 (2 bytes a character)",
    "corpus": "whole corpus (4 bytes a character)",
}
FENCE_COMMENT = re.compile(r"#[ \t]*fmt:[ \t]*(on|off|skip)")


def checked_texts(texts: list[str]) -> list[str]:
    """The files that the check's tokenizer reads to their end, that end in
    a line feed and hold no fence comment: repeated into one buffer, they
    stay one text Python can read, and only FMT_HEAD adds a fence."""
    return [t for t in texts if t.endswith("\n") and not FENCE_COMMENT.search(t)
            and _zorbel.token_error(t) is None]


def core_buffer(texts: list[str], kind: str, size: int) -> str:
    """A buffer of `kind` (CORE_KINDS) of at least `size` UTF-8 bytes (to the
    end of a file), made of the checked texts (ASCII ones only but for
    "corpus")."""
    if kind != "corpus":
        texts = [t for t in texts if t.isascii()]
    # Whole files, shuffled once with a fixed seed, so that the buffer ends
    # where a file does and stays one text Python can read.
    parts = shuffled_files(texts, size)
    buf = "".join(parts)
    if kind == "ascii_fmt":
        return FMT_HEAD + buf
    if kind == "wide":
        return WIDE_HEAD + buf
    return buf


def measure_core_scaling(texts: list[str], kinds: tuple[str, ...], repeats: int) -> dict:
    """Per kind and size: CPU seconds (median) of align, of the token check
    (the buffer against its aligned result) and of bytes.count(b"\n") on
    the buffer's UTF-8, and reformat_buffer's for comparison."""
    z = _zorbel.PythonLineTokenizer()
    out: dict = {}
    for kind in kinds:
        points = []
        for size_mb in SCALING_SIZES_MB:
            buf = core_buffer(texts, kind, size_mb * MB)
            data = buf.encode("utf-8")
            aligned = _zorbel.align(buf)
            n = max(repeats, 9) if size_mb < 20 else max(3, repeats // 2)
            calls = {
                "count_lf": lambda: data.count(b"\n"),
                "align": lambda: _zorbel.align(buf),
                "verify_tokens": lambda: _zorbel.verify_tokens(buf, aligned),
                "reformat_buffer": lambda: z.reformat_buffer(buf),
            }
            point = {"size_mb": size_mb, "bytes": len(data), "lines": line_count(buf),
                     "verdict": _zorbel.verify_tokens(buf, aligned)[0]}
            for name, fn in calls.items():
                runs = [timed(fn) for _ in range(n)]
                point[name] = statistics.median(runs)
            points.append(point)
            del buf, data, aligned
            print(f"  core {kind} {size_mb} MB done", file=sys.stderr, flush=True)
        out[kind] = points
    return out


def core_peak_child(kind: str, call: str, path: str) -> None:
    """In a fresh process: reads the UTF-8 bytes at `path` as a str (and its
    aligned result for the check), resets the peak resident size, makes one
    call and prints the figures as JSON."""
    import resource
    baseline = read_status("VmRSS")  # the interpreter and the module
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    size = len(text.encode("utf-8"))
    str_bytes = sys.getsizeof(text)
    other = _zorbel.align(text) if call == "verify_tokens" else None
    z = _zorbel.PythonLineTokenizer()
    gc.collect()
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")  # resets VmHWM to the current resident size
        method = "VmHWM after clear_refs"
    except OSError:
        method = "ru_maxrss (includes reading the text)"
    before = read_status("VmRSS")
    if call == "align":
        out = _zorbel.align(text)
    elif call == "reformat_buffer":
        out = z.reformat_buffer(text)
    else:
        out = _zorbel.verify_tokens(text, other)
    peak = read_status("VmHWM") if method.startswith("VmHWM") else \
        resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    del out
    print(json.dumps({
        "kind": kind, "call": call, "bytes": size, "str_bytes": str_bytes,
        "str_bytes_after": sys.getsizeof(text), "baseline_rss": baseline,
        "rss_before_call": before, "peak_rss": peak,
        "ru_maxrss": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024,
        "per_utf8_byte": peak / size, "per_str_byte": peak / str_bytes,
        "call_per_utf8_byte": (peak - before) / size, "method": method,
    }))


PEAK_SIZES_MB = (1, 10, 100)
PEAK_CALLS = ("align", "reformat_buffer", "verify_tokens")


def measure_core_peaks(texts: list[str], tmp_dir: Path) -> list[dict]:
    """core_peak_child for every kind, size and call, each in a fresh process."""
    found = []
    for kind in CORE_KINDS:
        for size_mb in PEAK_SIZES_MB:
            path = tmp_dir / f"{kind}-{size_mb}.py"
            path.write_bytes(core_buffer(texts, kind, size_mb * MB).encode("utf-8"))
            for call in PEAK_CALLS:
                proc = subprocess.run(
                    [sys.executable, __file__, "--core-peak-child", kind, call, str(path)],
                    capture_output=True, text=True, check=True)
                point = json.loads(proc.stdout.strip().splitlines()[-1])
                point["size_mb"] = size_mb
                found.append(point)
            path.unlink()
        print(f"  peaks {kind} done", file=sys.stderr, flush=True)
    return found


def report_core(res: dict) -> list[str]:
    out = []
    out.append("")
    out.append("the core on one buffer (ms of CPU time per MB of UTF-8; x count = this / bytes.count(b\"\\n\")):")
    head = (f"{'buffer':<44}{'MB':>5}{'count':>8}{'align':>8}{'x count':>9}{'check':>8}"
            f"{'x count':>9}{'rb':>8}  check says")
    out.append(head)
    out.append("-" * len(head))
    for kind, points in res["core_scaling"].items():
        for p in points:
            mb = p["bytes"] / MB
            ms = {k: p[k] * 1000 / mb for k in ("count_lf", "align", "verify_tokens", "reformat_buffer")}
            out.append(f"{CORE_KIND_LABELS[kind]:<44}{p['size_mb']:>5}{ms['count_lf']:>8.3f}"
                       f"{ms['align']:>8.2f}{ms['align'] / ms['count_lf']:>9.0f}"
                       f"{ms['verify_tokens']:>8.2f}{ms['verify_tokens'] / ms['count_lf']:>9.0f}"
                       f"{ms['reformat_buffer']:>8.2f}  {p['verdict']}")
    out.append("linearity, ms per MB at 100 MB / ms per MB at 1 MB (target <= 1.2):")
    for kind, lin in res["core_linearity"].items():
        out.append(f"  {CORE_KIND_LABELS[kind]:<44}" + "  ".join(f"{k} {v:.2f}" for k, v in lin.items()))
    out.append("")
    out.append("peak resident size of a fresh process during one call, per byte of the input "
               "(target: at most 4 x the input str):")
    head = (f"{'buffer':<44}{'call':<17}{'MB':>5}{'peak MB':>9}{'/ UTF-8':>9}{'/ str':>7}"
            f"{'call / UTF-8':>14}{'UTF-8 kept':>12}")
    out.append(head)
    out.append("-" * len(head))
    for p in res["core_peaks"]:
        kept = "yes" if p["str_bytes_after"] != p["str_bytes"] else "no"
        out.append(f"{CORE_KIND_LABELS[p['kind']]:<44}{p['call']:<17}{p['size_mb']:>5}"
                   f"{p['peak_rss'] / MB:>9.0f}{p['per_utf8_byte']:>9.2f}{p['per_str_byte']:>7.2f}"
                   f"{p['call_per_utf8_byte']:>14.2f}{kept:>12}")
    return out


# --------------------------------------------------------------------------
# Report


def plot(points: list[dict], latin1_points: list[dict], path: Path) -> bool:
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot (make bench installs it)", file=sys.stderr)
        return False
    xs = [p["bytes"] / MB for p in points]
    ys = [p["median_s"] for p in points]
    per_mb = points[0]["median_s"] / (points[0]["bytes"] / MB)
    fig, ax = plt.subplots(figsize=(6.4, 4.2), dpi=110)
    ax.plot([0, xs[-1]], [0, per_mb * xs[-1]], "--", color="grey", linewidth=1,
            label="linear from the 1 MB point")
    ax.plot(xs, ys, "o-", label="reformat_buffer, whole corpus")
    ax.plot([p["bytes"] / MB for p in latin1_points], [p["median_s"] for p in latin1_points],
            "s-", label="reformat_buffer, Latin-1 files only")
    ax.set_xlabel("input size (MB of UTF-8)")
    ax.set_ylabel("CPU time (s, median)")
    ax.set_title(f"zorbel reformat_buffer, Python {platform.python_version()}")
    ax.set_xlim(left=0)
    ax.set_ylim(bottom=0)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)
    return True


def core_figures(texts: list[str], repeats: int) -> dict:
    """The figures of report_core: scaling, linearity and peaks."""
    checked = checked_texts(texts)
    scaling = measure_core_scaling(checked, CORE_KINDS, repeats)
    linearity = {}
    for kind, points in scaling.items():
        first, last = points[0], points[-1]
        linearity[kind] = {k: (last[k] / last["bytes"]) / (first[k] / first["bytes"])
                           for k in ("align", "verify_tokens", "reformat_buffer", "count_lf")}
    with tempfile.TemporaryDirectory() as tmp:
        peaks = measure_core_peaks(checked, Path(tmp))
    return {"core_files": len(checked), "core_scaling": scaling, "core_linearity": linearity,
            "core_peaks": peaks}


def report(res: dict) -> str:
    files = res["files"]
    corpus = res["corpus"]
    mb, lines = corpus["bytes"] / MB, corpus["lines"]
    tok_mbs = mb / files["stdlib_tokenize"]["median_s"]
    floor_mbs = mb / files["floor_encode_decode"]["median_s"]
    out = []
    out.append(f"zorbel throughput, Python {res['python']} on {res['machine']}")
    out.append(f"corpus: {corpus['files']} stdlib files, {mb:.1f} MB, {lines:,} lines "
               f"({corpus['skipped']} undecodable files left out); median of "
               f"{res['repeats']} repeats of the process's CPU time")
    out.append(f"wall-clock / CPU time = {res['wall_over_cpu']:.2f} (1.00 on an idle machine)")
    out.append("")
    head = f"{'figure':<34}{'median s':>10}{'MB/s':>10}{'lines/s':>13}{'x tokenize':>12}{'floor/this':>12}"
    out.append(head)
    out.append("-" * len(head))

    def row(label, seconds, nbytes, nlines, is_zorbel):
        mbs = nbytes / MB / seconds
        ratio = f"{mbs / tok_mbs:.1f}" if is_zorbel else ""
        floor = f"{floor_mbs / mbs:.1f}" if is_zorbel else ""
        out.append(f"{label:<34}{seconds:>10.3f}{mbs:>10.1f}{nlines / seconds:>13,.0f}{ratio:>12}{floor:>12}")

    out.append("file by file:")
    for key, f in files.items():
        row("  " + f["label"], f["median_s"], corpus["bytes"], lines, f["zorbel"])
    big = res["scaling"][-1]
    out.append("one buffer:")
    row(f"  reformat_buffer, {big['bytes'] / MB:.0f} MB", big["median_s"], big["bytes"],
        big["lines"], True)
    out.append("")
    peak = res["peak_memory"]
    out.append(f"peak RSS reformatting {peak['buffer_bytes'] / MB:.0f} MB: "
               f"{peak['peak_rss'] / MB:.0f} MB = {peak['peak_multiple']:.2f} x the buffer's UTF-8 size "
               f"(before the call {peak['rss_before_call'] / MB:.0f} MB; {peak['method']})")
    out.append(f"  of which the input str holds {peak['buffer_str_bytes'] / MB:.0f} MB and the output str "
               f"{peak['output_str_bytes'] / MB:.0f} MB (a str takes 1, 2 or 4 bytes per character, "
               f"by its widest character)")
    lin = res["linearity"]
    out.append(f"linearity: t(100 MB) / t(1 MB) = {lin['ratio']:.1f}   "
               + "  ".join(f"{p['size_mb']}MB:{p['median_s']:.3f}s" for p in res["scaling"]))
    peak1, lin1 = res["peak_memory_latin1"], res["linearity_latin1"]
    out.append(f"Latin-1 files only ({res['latin1_files']} files; a str of 1 byte per character):")
    out.append(f"  peak RSS reformatting {peak1['buffer_bytes'] / MB:.0f} MB: {peak1['peak_rss'] / MB:.0f} MB"
               f" = {peak1['peak_multiple']:.2f} x (input str {peak1['buffer_str_bytes'] / MB:.0f} MB,"
               f" output str {peak1['output_str_bytes'] / MB:.0f} MB)")
    out.append(f"  linearity: t(100 MB) / t(1 MB) = {lin1['ratio']:.1f}   "
               + "  ".join(f"{p['size_mb']}MB:{p['median_s']:.3f}s" for p in res["scaling_latin1"]))
    t = res["targets"]
    out.append("")
    out.append("targets: reformat_buffer >= 100 MB/s: {}  >= 25 x tokenize: {}  peak <= 6 x: {}  "
               "linearity <= 110: {}".format(*("yes" if t[k] else "NO" for k in
                                              ("mb_per_s", "vs_tokenize", "peak", "linear"))))
    out.append("         on the Latin-1 buffer: peak <= 6 x: {}  linearity <= 110: {}".format(
        *("yes" if t[k] else "NO" for k in ("peak_latin1", "linear_latin1"))))
    pep8_ratio = files["reformat_buffer"]["median_s"] / files["align_pep8"]["median_s"]
    out.append(f"         align in the pep8 style at {pep8_ratio:.2f} x reformat_buffer's "
               f"throughput (>= 2/3): {'yes' if t['pep8_vs_reformat_buffer'] else 'NO'}")
    check = files["verify_tokens"]
    out.append(f"         the token check (verify_tokens) reads {check['bytes_read'] / MB / check['median_s']:.1f}"
               f" MB/s of source plus aligned result")
    if "core_scaling" in res:
        out.extend(report_core(res))
        out.append("targets: align's ms per MB at 100 MB within 1.2 x of 1 MB: {}  "
                   "peak at 100 MB <= 4 x the input str: {}".format(
                       *("yes" if t[k] else "NO" for k in ("core_linear", "core_peak"))))
    if res["stdlib_tokenize_errors"]:
        out.append(f"(the tokenize module stopped early on {res['stdlib_tokenize_errors']} files)")
    return "\n".join(out)


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--json", type=Path, default=HERE / "results.json")
    ap.add_argument("--plot", type=Path, default=HERE / "scaling.png")
    ap.add_argument("--peak-child", choices=("corpus", "latin1"), help=argparse.SUPPRESS)
    ap.add_argument("--core-peak-child", nargs=3, help=argparse.SUPPRESS)
    ap.add_argument("--core-only", action="store_true",
                    help="only the core's figures on one buffer (scaling, peaks); no JSON, no plot")
    args = ap.parse_args()
    if args.peak_child:
        peak_child(args.peak_child)
        return
    if args.core_peak_child:
        core_peak_child(*args.core_peak_child)
        return
    if args.core_only:
        texts, _ = load_corpus()
        res = core_figures(texts, args.repeats)
        print("\n".join(report_core(res)))
        return

    started = time.perf_counter()
    texts, skipped = load_corpus()
    corpus = {"files": len(texts), "skipped": skipped,
              "bytes": sum(utf8_size(t) for t in texts),
              "lines": sum(line_count(t) for t in texts)}
    print(f"corpus: {corpus['files']} files, {corpus['bytes'] / MB:.1f} MB", file=sys.stderr)

    files, tokenize_errors = measure_files(texts, args.repeats)
    for f in files.values():
        f["mb_per_s"] = corpus["bytes"] / MB / f["median_s"]
        f["lines_per_s"] = corpus["lines"] / f["median_s"]
    tok_mbs = files["stdlib_tokenize"]["mb_per_s"]
    floor_mbs = files["floor_encode_decode"]["mb_per_s"]
    for f in files.values():
        if f["zorbel"]:
            f["x_stdlib_tokenize"] = f["mb_per_s"] / tok_mbs
            f["encode_decode_floor_over_this"] = floor_mbs / f["mb_per_s"]

    scaling = measure_scaling(texts, args.repeats)
    latin1 = latin1_texts(texts)
    scaling_latin1 = measure_scaling(latin1, args.repeats)
    latin1_files = len(latin1)
    del texts, latin1
    gc.collect()
    peak = measure_peak("corpus")
    peak_latin1 = measure_peak("latin1")

    def linearity_of(points: list[dict]) -> dict:
        first, last = points[0], points[-1]
        return {"ratio": last["median_s"] / first["median_s"],
                "ratio_per_byte": (last["median_s"] / last["bytes"]) / (first["median_s"] / first["bytes"])}

    linearity, linearity_latin1 = linearity_of(scaling), linearity_of(scaling_latin1)
    last = scaling[-1]
    big = {"bytes": last["bytes"], "lines": last["lines"], "median_s": last["median_s"],
           "mb_per_s": last["bytes"] / MB / last["median_s"],
           "lines_per_s": last["lines"] / last["median_s"]}
    rb = files["reformat_buffer"]
    res = {
        "python": platform.python_version(),
        "implementation": platform.python_implementation(),
        "machine": f"{platform.machine()}, {os.cpu_count()} cpus",
        "repeats": args.repeats,
        "corpus": corpus,
        "files": files,
        "buffer_100mb": big,
        "scaling": scaling,
        "linearity": linearity,
        "peak_memory": peak,
        "latin1_files": latin1_files,
        "scaling_latin1": scaling_latin1,
        "linearity_latin1": linearity_latin1,
        "peak_memory_latin1": peak_latin1,
        "stdlib_tokenize_errors": tokenize_errors,
        "wall_over_cpu": sum(f["median_wall_s"] for f in files.values())
        / sum(f["median_s"] for f in files.values()),
        "targets": {
            "mb_per_s": rb["mb_per_s"] >= 100,
            "vs_tokenize": rb["x_stdlib_tokenize"] >= 25,
            "peak": peak["peak_multiple"] <= 6,
            "linear": linearity["ratio"] <= 110,
            "peak_latin1": peak_latin1["peak_multiple"] <= 6,
            "linear_latin1": linearity_latin1["ratio"] <= 110,
            "pep8_vs_reformat_buffer": files["align_pep8"]["median_s"] <= 1.5 * rb["median_s"],
        },
    }
    texts, _ = load_corpus()
    res.update(core_figures(texts, args.repeats))
    del texts
    res["targets"]["core_linear"] = all(v["align"] <= 1.2 for v in res["core_linearity"].values())
    res["targets"]["core_peak"] = all(p["per_str_byte"] <= 4 for p in res["core_peaks"] if p["size_mb"] == 100)
    res["plot"] = str(args.plot) if plot(scaling, scaling_latin1, args.plot) else None
    res["wall_seconds"] = time.perf_counter() - started
    args.json.write_text(json.dumps(res, indent=2) + "\n")
    print(report(res))
    print(f"\nwrote {args.json}" + (f" and {args.plot}" if res["plot"] else "")
          + f" in {res['wall_seconds']:.0f} s")


if __name__ == "__main__":
    main()
