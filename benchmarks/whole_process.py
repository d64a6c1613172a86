"""Whole-process figures: the `zorbel` command against `ruff format` and Black.

The corpus is a copy of the running interpreter's standard library without
its test folders (`test`, `tests`, `idle_test`), in two trees side by side:

- unaligned: the files as they come;
- aligned:   the same files after one run of `zorbel` (with the safety net).

Each command runs as a user runs it, as a fresh process, and its wall-clock
time is measured in the same run for every tool.  Where users feel it:

- one file (the standard library's textwrap.py): `zorbel --check` with and
  without the cache, against `ruff format --check --no-cache` and a bare
  start of the interpreter (`python -c pass`);
- a project of 150 files (the first 150 modules of pip's own code, which
  every virtual environment has): `zorbel --check --no-cache` against
  `ruff format --check --no-cache`;
- the whole unaligned ("unseen") and aligned trees: `zorbel --check
  --no-cache`, `zorbel --check` with a cache filled by an earlier run,
  `ruff format --check --no-cache`, `ruff format --check` with its cache
  filled, and `black --check` with an empty cache folder;
- the write path: a fresh copy of the unaligned tree (synced to disk before
  the clock starts) rewritten by `zorbel` (cache empty, the default),
  `zorbel --no-cache` and `ruff format --no-cache`.

Medians of --repeats runs (the one-file and 150-file figures of 4 times as
many; Black, which takes minutes, runs --black-repeats times).  Prints the
tables and the ratios with their targets, and writes
benchmarks/whole_process.json.

First, the start-up of the editor server: from starting `zorbel server` to
reading its whole answer to `initialize` (median of 10), what an editor
waits for before its first request.

    python benchmarks/whole_process.py [--repeats 5] [--black-repeats 1] [--no-black]
    python benchmarks/whole_process.py --server-only
"""
from __future__ import annotations

import argparse
import json
import os
import platform
import resource
import shutil
import statistics
import subprocess
import sys
import sysconfig
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
BIN = Path(sys.executable).parent
SKIPPED = {"test", "tests", "idle_test", "site-packages", "dist-packages", "__pycache__"}


def copy_corpus(destination: Path) -> tuple:
    """Copy the standard library's .py files, test folders left out; (files, bytes)."""
    root = Path(sysconfig.get_paths()["stdlib"])
    count = size = 0
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED)
        for name in sorted(names):
            if not name.endswith(".py"):
                continue
            source = Path(directory) / name
            target = destination / source.relative_to(root)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(source, target)
            count += 1
            size += target.stat().st_size
    return count, size


def project_source() -> Path:
    """A real project's code: pip's own modules (every virtual environment
    has them), Black-formatted, most of them a few hundred lines."""
    import pip

    return Path(pip.__file__).resolve().parent / "_internal"


def sample(tree: Path, destination: Path, count: int) -> tuple:
    """Copy the first `count` .py files of `tree` (in sorted order) into
    `destination`, keeping their folders; (files, bytes)."""
    chosen = sorted(path for path in tree.rglob("*.py"))[:count]
    size = 0
    for source in chosen:
        target = destination / source.relative_to(tree)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        size += target.stat().st_size
    return len(chosen), size


def fresh_copy(source: Path, target: Path) -> None:
    """`target` made anew as a copy of `source`, on disk before the clock
    starts (so that no command pays for writing back the copy)."""
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)
    os.sync()


def timed(command: list, env: dict) -> tuple:
    """(wall seconds, CPU seconds of the process and its children, exit code)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if result.returncode not in (0, 1):
        tail = result.stderr.decode(errors="replace").strip().splitlines()[-3:]
        print(f"  note: {' '.join(command[:3])}... exited {result.returncode}: "
              + " / ".join(tail), file=sys.stderr)
    return wall, cpu, result.returncode


def read_answer(stream) -> bytes:
    """One whole message from a server's output."""
    length = 0
    while True:
        line = stream.readline()
        if not line.strip():
            break
        name, _, value = line.decode("ascii").partition(":")
        if name.lower() == "content-length":
            length = int(value)
    return stream.read(length)


def server_startup(zorbel: str, env: dict, repeats: int = 10) -> float:
    """Median seconds from starting `zorbel server` to its answer to initialize."""
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {
        "processId": None, "rootUri": None,
        "capabilities": {"textDocument": {"inlayHint": {}}}}}).encode()
    message = b"Content-Length: %d\r\n\r\n" % len(body) + body
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        process = subprocess.Popen([zorbel, "server"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        process.stdin.write(message)
        process.stdin.flush()
        answer = json.loads(read_answer(process.stdout))
        times.append(time.perf_counter() - start)
        process.kill()
        process.wait()
        if "result" not in answer:
            raise SystemExit(f"zorbel server did not answer initialize: {answer}")
    return statistics.median(times)


class Figures:
    """Rows of timed commands: what ran, where, and its medians."""

    def __init__(self) -> None:
        self.rows: list = []

    def measure(self, case: str, name: str, command: list, env: dict, repeats: int,
                prepare=None) -> float:
        """Median wall seconds of `repeats` runs of `command` (after
        `prepare()`, untimed, before each); printed and kept as a row."""
        walls, cpus = [], []
        code = None
        for _ in range(repeats):
            if prepare is not None:
                prepare()
            wall, cpu, code = timed(command, env)
            walls.append(wall)
            cpus.append(cpu)
        row = {"tree": case, "command": name, "repeats": repeats,
               "wall_s": statistics.median(walls), "min_wall_s": min(walls),
               "cpu_s": statistics.median(cpus), "exit": code}
        self.rows.append(row)
        print(f"  {case:9} {name:36} {row['wall_s'] * 1000:9.1f} ms wall "
              f"{row['cpu_s'] * 1000:9.1f} ms CPU  (exit {code})", flush=True)
        return row["wall_s"]

    def wall(self, case: str, command: str, figure: str = "wall_s") -> float:
        for row in self.rows:
            if row["tree"] == case and row["command"].startswith(command):
                return row[figure]
        return float("nan")


def verdict(value: float, target: float) -> str:
    return "yes" if value <= target else "NO"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--black-repeats", type=int, default=1)
    parser.add_argument("--no-black", action="store_true", help="leave Black out")
    parser.add_argument("--server-only", action="store_true",
                        help="measure the start-up of zorbel server only")
    args = parser.parse_args()
    load_start = os.getloadavg()[0]

    zorbel = str(BIN / "zorbel")
    python = str(BIN / "python")
    ruff = shutil.which("ruff", path=str(BIN)) or "ruff"
    black = str(BIN / "black")
    versions = {}
    for name, command in (("ruff", [ruff, "--version"]), ("black", [black, "--version"]),
                          ("zorbel", [zorbel, "--version"])):
        try:
            versions[name] = subprocess.run(command, capture_output=True, text=True
                                            ).stdout.splitlines()[0]
        except (OSError, IndexError):
            versions[name] = "missing"
    import pip

    versions["pip"] = pip.__version__

    server_env = {**os.environ}
    server_env.pop("PYTHONPATH", None)
    startup = server_startup(zorbel, server_env)
    print(f"zorbel server: initialize answered {startup * 1000:.0f} ms after the "
          f"process started (median of 10; load average {os.getloadavg()[0]:.2f})",
          flush=True)
    if args.server_only:
        return

    figures = Figures()
    quick = 4 * args.repeats
    with tempfile.TemporaryDirectory(prefix="zorbel-whole-") as temp:
        temp_path = Path(temp)
        unaligned, aligned = temp_path / "unaligned", temp_path / "aligned"
        files, size = copy_corpus(unaligned)
        copy_corpus(aligned)
        env = {**os.environ, "ZORBEL_CACHE_DIR": str(temp_path / "cache-unused"),
               "RUFF_CACHE_DIR": str(temp_path / "ruff-cache-unused")}
        env.pop("PYTHONPATH", None)
        # A second run can still find lines to align in a few files: run until
        # nothing changes (or five times).
        for passes in range(1, 6):
            prepared = subprocess.run([zorbel, "--no-cache", "--check", str(aligned)],
                                      env=env, capture_output=True, text=True)
            if prepared.returncode != 1:
                break
            subprocess.run([zorbel, "--no-cache", "-q", str(aligned)], env=env,
                           capture_output=True)
        left = sum(1 for line in prepared.stderr.splitlines()
                   if line.startswith("would reformat"))
        failed = sum(1 for line in prepared.stderr.splitlines() if line.startswith("error:"))
        would_change = sum(1 for line in subprocess.run(
            [zorbel, "--no-cache", "--check", str(unaligned)], env=env, capture_output=True,
            text=True).stderr.splitlines() if line.startswith("would reformat"))
        print(f"corpus: {files} files, {size / 1e6:.1f} MB "
              f"(standard library of Python {platform.python_version()}, test folders "
              f"left out; {would_change} files would change); aligned copy after {passes} "
              f"runs: {left} files would still change, {failed} not aligned (errors)")
        print(f"machine: {platform.machine()}, {os.cpu_count()} cores; {versions}")

        # One file, as an editor's save hook or a pre-commit run on one file.
        single = unaligned / "textwrap.py"
        single_lines = single.read_bytes().count(b"\n")
        one_cache = {**env, "ZORBEL_CACHE_DIR": str(temp_path / "cache-one")}
        subprocess.run([zorbel, "--check", "-q", str(single)], env=one_cache,
                       capture_output=True)
        print(f"one file: {single.name}, {single_lines} lines, "
              f"{single.stat().st_size / 1e3:.1f} kB")
        figures.measure("one file", "python -c pass", [python, "-c", "pass"], env, quick)
        figures.measure("one file", "zorbel --check --no-cache",
                        [zorbel, "--check", "--no-cache", "-q", str(single)], env, quick)
        figures.measure("one file", "zorbel --check (cache warm)",
                        [zorbel, "--check", "-q", str(single)], one_cache, quick)
        figures.measure("one file", "ruff format --check --no-cache",
                        [ruff, "format", "--check", "--no-cache", "--quiet", str(single)],
                        env, quick)

        # A project of 150 files.
        project = temp_path / "project"
        project_files, project_size = sample(project_source(), project, 150)
        print(f"project: {project_files} files of pip {versions['pip']}, "
              f"{project_size / 1e6:.2f} MB")
        figures.measure("project", "zorbel --check --no-cache",
                        [zorbel, "--check", "--no-cache", "-q", str(project)], env, quick)
        figures.measure("project", "ruff format --check --no-cache",
                        [ruff, "format", "--check", "--no-cache", "--quiet", str(project)],
                        env, quick)

        for label, tree in (("unaligned", unaligned), ("aligned", aligned)):
            warm_env = {**env, "ZORBEL_CACHE_DIR": str(temp_path / f"cache-{label}"),
                        "RUFF_CACHE_DIR": str(temp_path / f"ruff-cache-{label}")}
            # Fill both caches with what each tool knows formatted.
            subprocess.run([zorbel, "--check", "-q", str(tree)], env=warm_env,
                           capture_output=True)
            subprocess.run([ruff, "format", "--check", "--quiet", str(tree)], env=warm_env,
                           capture_output=True)
            figures.measure(label, "zorbel --check --no-cache",
                            [zorbel, "--check", "--no-cache", "-q", str(tree)], env,
                            args.repeats)
            figures.measure(label, "zorbel --check (cache warm)",
                            [zorbel, "--check", "-q", str(tree)], warm_env, args.repeats)
            figures.measure(label, "ruff format --check --no-cache",
                            [ruff, "format", "--check", "--no-cache", "--quiet", str(tree)],
                            env, args.repeats)
            figures.measure(label, "ruff format --check (cache warm)",
                            [ruff, "format", "--check", "--quiet", str(tree)], warm_env,
                            args.repeats)
            if not args.no_black:
                walls, cpus, code = [], [], None
                for _ in range(args.black_repeats):
                    black_env = {**env, "BLACK_CACHE_DIR": tempfile.mkdtemp(dir=temp)}
                    wall, cpu, code = timed([black, "--check", "-q", str(tree)], black_env)
                    walls.append(wall)
                    cpus.append(cpu)
                figures.rows.append({"tree": label, "command": "black --check (cache empty)",
                                     "repeats": args.black_repeats,
                                     "wall_s": statistics.median(walls),
                                     "min_wall_s": min(walls),
                                     "cpu_s": statistics.median(cpus), "exit": code})
                print(f"  {label:9} {'black --check (cache empty)':36} "
                      f"{statistics.median(walls) * 1000:9.1f} ms wall", flush=True)

        # The write path: every changed file written durably, in place.
        target = temp_path / "write"
        write_cache = temp_path / "cache-write"

        def fresh() -> None:
            fresh_copy(unaligned, target)
            shutil.rmtree(write_cache, ignore_errors=True)

        write_env = {**env, "ZORBEL_CACHE_DIR": str(write_cache)}
        figures.measure("write", "zorbel (cache empty)", [zorbel, "-q", str(target)],
                        write_env, args.repeats, fresh)
        figures.measure("write", "zorbel --no-cache", [zorbel, "--no-cache", "-q", str(target)],
                        env, args.repeats, fresh)
        figures.measure("write", "ruff format --no-cache",
                        [ruff, "format", "--no-cache", "--quiet", str(target)], env,
                        args.repeats, fresh)

    wall = figures.wall
    print()
    print("| command | unaligned copy (s) | aligned copy (s) |")
    print("|---|---:|---:|")
    names = []
    for row in figures.rows:
        if row["tree"] in ("unaligned", "aligned") and row["command"] not in names:
            names.append(row["command"])
    for name in names:
        print(f"| `{name}` | {wall('unaligned', name):.2f} | {wall('aligned', name):.2f} |")
    print()
    zorbel_aligned = wall("aligned", "zorbel --check --no-cache")
    zorbel_unaligned = wall("unaligned", "zorbel --check --no-cache")
    ratios = {
        "ruff_over_zorbel_unaligned": wall("unaligned", "ruff format --check --no-cache")
        / zorbel_unaligned,
        "ruff_over_zorbel_aligned": wall("aligned", "ruff format --check --no-cache")
        / zorbel_aligned,
        "black_over_zorbel_unaligned": wall("unaligned", "black") / zorbel_unaligned,
    }
    print(f"unaligned copy: ruff format --check / zorbel --check = "
          f"{ratios['ruff_over_zorbel_unaligned']:.1f}x (target >= 2x: "
          f"{'yes' if ratios['ruff_over_zorbel_unaligned'] >= 2 else 'NO'})")
    print(f"aligned copy:   ruff format --check / zorbel --check = "
          f"{ratios['ruff_over_zorbel_aligned']:.1f}x (target >= 4x: "
          f"{'yes' if ratios['ruff_over_zorbel_aligned'] >= 4 else 'NO'})")
    print(f"unaligned copy: black --check / zorbel --check       = "
          f"{ratios['black_over_zorbel_unaligned']:.1f}x")

    # Where users feel it: zorbel's time over the other's, with the targets.
    comparisons = [
        ("one file", "zorbel --check --no-cache", "python -c pass", 2.5),
        ("one file", "zorbel --check (cache warm)", "python -c pass", 2.5),
        ("one file", "zorbel --check --no-cache", "ruff format --check --no-cache", None),
        ("project", "zorbel --check --no-cache", "ruff format --check --no-cache", 1.5),
        ("unaligned", "zorbel --check --no-cache", "ruff format --check --no-cache", 0.5),
        ("aligned", "zorbel --check --no-cache", "ruff format --check --no-cache", 0.25),
        ("unaligned", "zorbel --check (cache warm)", "ruff format --check (cache warm)", None),
        ("aligned", "zorbel --check (cache warm)", "ruff format --check (cache warm)", None),
        ("write", "zorbel (cache empty)", "ruff format --no-cache", 1.2),
        ("write", "zorbel --no-cache", "ruff format --no-cache", 1.2),
    ]
    # Wall-clock medians decide; on a machine shared with other work, the
    # CPU-time ratio (the process and its children) is the steadier figure.
    print()
    print("| case | zorbel command | ms | against | ms | zorbel ÷ other | target | "
          "CPU ÷ CPU |")
    print("|---|---|---:|---|---:|---:|---|---:|")
    for case, mine, other, target in comparisons:
        ratio = wall(case, mine) / wall(case, other)
        cpu_ratio = wall(case, mine, "cpu_s") / wall(case, other, "cpu_s")
        ratios[f"{case}: {mine} / {other}"] = ratio
        ratios[f"{case}: {mine} / {other} (CPU)"] = cpu_ratio
        aim = f"<= {target}x: {verdict(ratio, target)}" if target is not None else ""
        print(f"| {case} | `{mine}` | {wall(case, mine) * 1000:.1f} | `{other}` | "
              f"{wall(case, other) * 1000:.1f} | {ratio:.2f} | {aim} | {cpu_ratio:.2f} |")
    load = os.getloadavg()[0]
    print(f"load average at the start: {load_start:.2f}, at the end: {load:.2f} "
          f"({os.cpu_count()} cores; other work on the machine slows every command)")
    (HERE / "whole_process.json").write_text(json.dumps({
        "python": platform.python_version(), "files": files, "bytes": size,
        "versions": versions, "rows": figures.rows, "ratios": ratios,
        "load_at_start": load_start, "load_at_end": load, "server_initialize_s": startup,
    }, indent=2) + "\n")


if __name__ == "__main__":
    main()
