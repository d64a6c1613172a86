"""The `zorbel` command: options, file processing in parallel, reports, exit codes.

Exit codes follow Black: 0 when all went well (or nothing had to change),
1 when --check finds a file that would change, 2 for a bad command line or
configuration, and 123 when a file could not be aligned.
"""
from __future__ import annotations

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor
from itertools import repeat
from typing import Any, Dict, Iterator, List, Optional, Sequence

from zorbel import __version__
from zorbel.config import ConfigError, common_base, find_pyproject, read_config
from zorbel.diffing import colour_diff
from zorbel.discovery import DEFAULT_EXCLUDES, compile_pattern, discover
from zorbel.mode import SETTINGS, SETTINGS_BY_NAME, Mode
from zorbel.processing import Options, Outcome, process_file, process_stdin

EXIT_OK = 0
EXIT_WOULD_CHANGE = 1
EXIT_USAGE = 2
EXIT_ERROR = 123


def _default_workers() -> int:
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def _positive_int(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}") from None
    if value < 1:
        raise argparse.ArgumentTypeError("must be at least 1")
    return value


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="zorbel",
        description=(
            "Line up Python code into columns. Files are rewritten in place; "
            "directories are searched for *.py and *.pyi files; '-' reads "
            "standard input and writes standard output."
        ),
        epilog=(
            "Settings may also come from [tool.zorbel] in the nearest "
            "pyproject.toml (style, fences, fence-style, exclude, extend-exclude); "
            "command-line options win. Exit codes: 0 done, 1 --check found "
            "files to change, 2 bad usage, 123 a file could not be aligned."
        ),
    )
    parser.add_argument(
        "src",
        nargs="*",
        metavar="SRC",
        help="files, directories or '-' ('zorbel server' starts the language server; "
        "write ./server for a file of that name)",
    )
    parser.add_argument(
        "--check",
        action="store_true",
        help="write nothing; exit 1 if any file would change",
    )
    parser.add_argument(
        "--diff",
        action="store_true",
        help="write nothing; print a unified diff of the changes to standard output",
    )
    parser.add_argument(
        "--color",
        action=argparse.BooleanOptionalAction,
        default=False,
        help="colour the output of --diff (default: no colour)",
    )
    for setting in SETTINGS:
        if setting.name in ("exclude", "extend_exclude"):
            continue
        if setting.kind is bool:
            parser.add_argument(
                "--" + setting.key,
                dest=setting.name,
                action=argparse.BooleanOptionalAction,
                default=None,
                help=setting.help,
            )
        else:
            parser.add_argument(
                "--" + setting.key,
                dest=setting.name,
                choices=setting.choices,
                default=None,
                help=setting.help,
            )
    parser.add_argument(
        "--fast",
        action=argparse.BooleanOptionalAction,
        default=False,
        help="skip the check that the result is the same program (default: --no-fast)",
    )
    for name in ("exclude", "extend_exclude"):
        setting = SETTINGS_BY_NAME[name]
        parser.add_argument(
            "--" + setting.key, dest=name, metavar="REGEX", default=None, help=setting.help
        )
    parser.add_argument(
        "-W",
        "--workers",
        type=_positive_int,
        default=None,
        metavar="N",
        help="number of worker processes (default: the number of cores)",
    )
    parser.add_argument("-q", "--quiet", action="store_true", help="report errors only")
    parser.add_argument(
        "-v", "--verbose", action="store_true", help="also report unchanged files"
    )
    parser.add_argument("--version", action="version", version=f"zorbel {__version__}")
    return parser


class _Reporter:
    def __init__(self, quiet: bool, verbose: bool) -> None:
        self.quiet = quiet
        self.verbose = verbose and not quiet

    @staticmethod
    def _write(stream: Any, text: str) -> None:
        try:
            stream.write(text + "\n")
        except UnicodeEncodeError:
            encoding = getattr(stream, "encoding", None) or "ascii"
            stream.write(text.encode(encoding, "backslashreplace").decode(encoding) + "\n")
        stream.flush()

    def error(self, text: str) -> None:
        self._write(sys.stderr, "error: " + text)

    def note(self, text: str) -> None:
        if not self.quiet:
            self._write(sys.stderr, text)

    def detail(self, text: str) -> None:
        if self.verbose:
            self._write(sys.stderr, text)


def _plural(count: int, what: str) -> str:
    return f"{count} file{'s' if count != 1 else ''} {what}"


def summary(counts: Dict[str, int], dry_run: bool) -> str:
    words = (
        {"changed": "would be reformatted", "unchanged": "would be left unchanged",
         "failed": "would fail to reformat"}
        if dry_run
        else {"changed": "reformatted", "unchanged": "left unchanged",
              "failed": "failed to reformat"}
    )
    parts = [_plural(counts[key], words[key]) for key in ("changed", "unchanged", "failed")
             if counts[key]]
    return ", ".join(parts) + "."


def _run_files(files: List[str], options: Options, workers: int) -> Iterator[Outcome]:
    """Outcomes in the order of `files`, computed by a process pool when it pays."""
    workers = min(workers, len(files))
    if workers > 1:
        try:
            executor = ProcessPoolExecutor(max_workers=workers)
        except (OSError, ImportError, NotImplementedError):
            executor = None  # no process support here: do it in this process
        if executor is not None:
            with executor:
                chunksize = max(1, len(files) // (workers * 8))
                yield from executor.map(process_file, files, repeat(options),
                                        chunksize=chunksize)
            return
    for path in files:
        yield process_file(path, options)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Run the command with `argv` (default: sys.argv[1:]); return the exit code."""
    argv = list(sys.argv[1:] if argv is None else argv)
    if argv[:1] == ["server"]:
        return _serve(argv[1:])
    args = build_parser().parse_args(argv)
    report = _Reporter(args.quiet, args.verbose)

    if not args.src:
        report.note("No paths given. Nothing to do.")
        return EXIT_OK
    missing = [src for src in args.src if src != "-" and not os.path.exists(src)]
    for src in missing:
        report.error(f"no such file or directory: {src}")
    if missing:
        return EXIT_USAGE

    settings: Dict[str, Any] = {}
    try:
        pyproject = find_pyproject(common_base(args.src))
        if pyproject is not None:
            settings = read_config(pyproject)
            report.detail(f"using settings from {pyproject}")

        def setting(name: str, default: Any) -> Any:
            # An option given on the command line wins over pyproject.toml.
            given = getattr(args, name)
            if given is not None:
                return SETTINGS_BY_NAME[name].convert(given)
            return settings.get(name, default)

        exclude_text = setting("exclude", DEFAULT_EXCLUDES)
        extend_text = setting("extend_exclude", None)
        exclude = compile_pattern(exclude_text, "exclude") if exclude_text else None
        extend = compile_pattern(extend_text, "extend-exclude") if extend_text else None
        layout = Mode(**{
            name: setting(name, SETTINGS_BY_NAME[name].default)
            for name in ("style", "fences", "fence_style")
        })
    except (ConfigError, ValueError) as exc:
        report.error(str(exc))
        return EXIT_USAGE

    mode = "diff" if args.diff else "check" if args.check else "write"
    options = Options(mode=mode, layout=layout, fast=args.fast)

    found = discover(args.src, exclude, extend)
    for folder in found.empty_dirs:
        report.note(f"note: no Python files found in {folder}")
    if not found.files:
        report.note("No Python files are present to be aligned. Nothing to do.")
        return EXIT_OK

    dry_run = mode != "write"
    counts = {"changed": 0, "unchanged": 0, "failed": 0}
    stdin_data: Optional[bytes] = None
    stdout = sys.stdout.buffer

    def outcomes() -> Iterator[Outcome]:
        nonlocal stdin_data
        batch: List[str] = []
        for path in found.files:
            if path != "-":
                batch.append(path)
                continue
            yield from _run_files(batch, options, args.workers or _default_workers())
            batch = []
            if stdin_data is None:
                stdin_data = sys.stdin.buffer.read()
            yield process_stdin(stdin_data, options)
        yield from _run_files(batch, options, args.workers or _default_workers())

    try:
        for outcome in outcomes():
            counts[outcome.status] += 1
            if outcome.status == "failed":
                report.error(outcome.message)
                continue
            if outcome.output is not None:
                stdout.write(outcome.output)
                stdout.flush()
            if outcome.diff:
                stdout.write((colour_diff(outcome.diff) if args.color else outcome.diff)
                             .encode("utf-8"))
                stdout.flush()
            if outcome.status == "changed":
                report.note(("would reformat " if dry_run else "reformatted ") + outcome.path)
                if outcome.note:
                    report.note(f"note: {outcome.path} {outcome.note}")
            else:
                report.detail(f"{outcome.path} already aligned")
    except KeyboardInterrupt:
        report.error("aborted")
        return 130

    report.note(summary(counts, dry_run))
    if counts["failed"]:
        return EXIT_ERROR
    if args.check and counts["changed"]:
        return EXIT_WOULD_CHANGE
    return EXIT_OK


def _serve(argv: Sequence[str]) -> int:
    """`zorbel server`: the language server, from the optional `server` extra."""
    try:
        from zorbel.server import main as serve
    except ImportError as exc:
        sys.stderr.write(
            f"error: zorbel server needs pygls and lsprotocol ({exc}); "
            "install them with: pip install 'zorbel[server]'\n"
        )
        return EXIT_USAGE
    return serve(argv)


def run() -> None:
    """Console-script entry point."""
    sys.exit(main())
