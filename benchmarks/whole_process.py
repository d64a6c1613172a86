"""Whole-process figures: the `zorbel` command against `ruff format` and Black.

The corpus is a copy of the running interpreter's standard library without
its test folders (`test`, `tests`, `idle_test`), in two trees side by side:

- unaligned: the files as they come;
- aligned:   the same files after one run of `zorbel` (with the safety net).

Each command runs as a user runs it, as a fresh process over the whole tree,
and its wall-clock time is measured in the same run for every tool:

- `zorbel --check --no-cache TREE` (safety net on; nothing cached),
- `zorbel --check TREE` with a cache filled by an earlier run,
- `ruff format --check --no-cache TREE`,
- `black --check TREE` with an empty cache folder.

Medians of --repeats runs (Black, which takes minutes, runs --black-repeats
times).  Prints a table and writes benchmarks/whole_process.json.

First, the start-up of the editor server: from starting `zorbel server` to
reading its whole answer to `initialize` (median of 10), what an editor
waits for before its first request.

    python benchmarks/whole_process.py [--repeats 5] [--black-repeats 1]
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

    server_env = {**os.environ}
    server_env.pop("PYTHONPATH", None)
    startup = server_startup(zorbel, server_env)
    print(f"zorbel server: initialize answered {startup * 1000:.0f} ms after the "
          f"process started (median of 10; load average {os.getloadavg()[0]:.2f})",
          flush=True)
    if args.server_only:
        return

    with tempfile.TemporaryDirectory(prefix="zorbel-whole-") as temp:
        temp_path = Path(temp)
        unaligned, aligned = temp_path / "unaligned", temp_path / "aligned"
        files, size = copy_corpus(unaligned)
        copy_corpus(aligned)
        env = {**os.environ, "ZORBEL_CACHE_DIR": str(temp_path / "cache-unused")}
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
        print(f"corpus: {files} files, {size / 1e6:.1f} MB "
              f"(standard library of Python {platform.python_version()}, test folders "
              f"left out); aligned copy after {passes} runs: {left} files would still "
              f"change, {failed} not aligned (errors)")
        print(f"machine: {platform.machine()}, {os.cpu_count()} cores; {versions}")

        rows = []
        trees = (("unaligned", unaligned), ("aligned", aligned))
        for label, tree in trees:
            warm_env = {**env, "ZORBEL_CACHE_DIR": str(temp_path / f"cache-{label}")}
            subprocess.run([zorbel, "--check", "-q", str(tree)], env=warm_env,
                           capture_output=True)  # fills the cache with the aligned files
            commands = [
                ("zorbel --check --no-cache", [zorbel, "--check", "--no-cache", "-q",
                                               str(tree)], env, args.repeats),
                ("zorbel --check (cache warm)", [zorbel, "--check", "-q", str(tree)],
                 warm_env, args.repeats),
                ("ruff format --check --no-cache", [ruff, "format", "--check",
                                                    "--no-cache", "--quiet", str(tree)],
                 env, args.repeats),
            ]
            if not args.no_black:
                commands.append(("black --check (cache empty)", [black, "--check", "-q",
                                                                 str(tree)], None,
                                 args.black_repeats))
            for name, command, run_env, repeats in commands:
                walls, cpus = [], []
                code = None
                for _ in range(repeats):
                    if run_env is None:  # Black: a fresh, empty cache folder each run
                        cache = tempfile.mkdtemp(dir=temp)
                        run_env = {**env, "BLACK_CACHE_DIR": cache}
                        wall, cpu, code = timed(command, run_env)
                        run_env = None
                    else:
                        wall, cpu, code = timed(command, run_env)
                    walls.append(wall)
                    cpus.append(cpu)
                rows.append({"tree": label, "command": name, "repeats": repeats,
                             "wall_s": statistics.median(walls),
                             "cpu_s": statistics.median(cpus), "exit": code})
                print(f"  {label:9} {name:32} {statistics.median(walls):8.2f} s wall "
                      f"{statistics.median(cpus):8.2f} s CPU  (exit {code})", flush=True)

    def wall(tree: str, command: str) -> float:
        for row in rows:
            if row["tree"] == tree and row["command"].startswith(command):
                return row["wall_s"]
        return float("nan")

    print()
    print("| command | unaligned copy (s) | aligned copy (s) |")
    print("|---|---:|---:|")
    names = []
    for row in rows:
        if row["command"] not in names:
            names.append(row["command"])
    for name in names:
        print(f"| `{name}` | {wall('unaligned', name):.2f} | {wall('aligned', name):.2f} |")
    print()
    zorbel_aligned = wall("aligned", "zorbel --check --no-cache")
    zorbel_unaligned = wall("unaligned", "zorbel --check --no-cache")
    ratios = {
        "ruff_over_zorbel_unaligned": wall("unaligned", "ruff") / zorbel_unaligned,
        "ruff_over_zorbel_aligned": wall("aligned", "ruff") / zorbel_aligned,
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
    load = os.getloadavg()[0]
    print(f"load average at the start: {load_start:.2f}, at the end: {load:.2f} "
          f"({os.cpu_count()} cores; other work on the machine slows every command)")
    (HERE / "whole_process.json").write_text(json.dumps({
        "python": platform.python_version(), "files": files, "bytes": size,
        "versions": versions, "rows": rows, "ratios": ratios, "load_at_start": load_start,
        "load_at_end": load, "server_initialize_s": startup,
    }, indent=2) + "\n")


if __name__ == "__main__":
    main()
