"""The `zorbel` command: options, file processing in parallel, reports, exit codes.

Exit codes follow Black: 0 when all went well (or nothing had to change),
1 when --check finds a file that would change, 2 for a bad command line or
configuration, and 123 when a file could not be aligned.
"""
from __future__ import annotations

import argparse
import os
import re
import sys
import signal

from zorbel import aligning
from zorbel.config import ConfigError, common_base, find_pyproject, read_config
from zorbel.escaping import printable, without_surrogates
from zorbel.discovery import DEFAULT_EXCLUDES, Excludes, compile_pattern, discover
from zorbel.mode import MAX_LINE, SETTINGS, SETTINGS_BY_NAME, Mode, TargetVersion, Verify
from zorbel.processing import Options, Outcome, process_stdin
from zorbel.workers import Runner

# Only what every run needs is imported here: the cache, the diff, the
# TOML reader, the pool and the file writer's helpers load when used.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Dict, FrozenSet, Iterator, List, Optional, Sequence, Tuple

EXIT_OK = 0
EXIT_WOULD_CHANGE = 1
EXIT_USAGE = 2
EXIT_ERROR = 123
EXIT_SIGINT = 130
EXIT_SIGPIPE = 141
EXIT_SIGTERM = 143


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


class _VersionAction(argparse.Action):
    """--version, looking the version up only when asked."""

    def __init__(self, option_strings: Sequence[str], dest: str, **kwargs: Any) -> None:
        super().__init__(option_strings, dest, nargs=0, help="print the version and exit")

    def __call__(self, parser: argparse.ArgumentParser, *args: Any) -> None:
        import zorbel

        sys.stdout.write(f"zorbel {zorbel.__version__}\n")
        parser.exit()


def _line_range(text: str) -> Tuple[int, int]:
    start, sep, end = text.partition("-")
    try:
        if not sep:
            raise ValueError
        first, last = int(start), int(end)
    except ValueError:
        raise argparse.ArgumentTypeError(
            f"expected START-END (line numbers), not {text!r}") from None
    if first < 1 or last < first:
        raise argparse.ArgumentTypeError(
            f"{text!r}: lines are numbered from 1 and START must not exceed END")
    if last > MAX_LINE:
        raise argparse.ArgumentTypeError(f"{text!r}: line numbers go up to {MAX_LINE}")
    return first, last


class _HelpFormatter(argparse.HelpFormatter):
    """Help text as argparse wraps it, except that text in single quotes
    keeps its spaces and stays on one line ('#             fmt: off')."""

    # A short quoted text, not the stretch between two apostrophes.
    # (compiled when help is formatted, not by every run)
    _QUOTED = r"'[^'\s](?:[^']{0,28}[^'\s])?'"

    def _split_lines(self, text: str, width: int) -> List[str]:
        kept = re.sub(self._QUOTED, lambda found: found.group().replace(" ", "\0"), text)
        return [line.replace("\0", " ") for line in super()._split_lines(kept, width)]


class _Parser(argparse.ArgumentParser):
    """argparse's parser, which does not ask the terminal for its width
    while options are added.

    argparse makes a help formatter for each option it adds, to try the
    option's metavar, and each formatter asks the terminal for its width
    (importing shutil for that); the width matters only for help and error
    messages, which are formatted after `building` is cleared."""

    building = True

    def _get_formatter(self) -> argparse.HelpFormatter:
        if self.building:
            return self.formatter_class(prog=self.prog, width=80)  # type: ignore[call-arg]
        return super()._get_formatter()


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="zorbel",
        formatter_class=_HelpFormatter,
        description=(
            "Line up Python code into columns. Files are rewritten in place; "
            "directories are searched for *.py, *.pyi and *.ipynb files; '-' reads "
            "standard input and writes standard output."
        ),
        epilog=(
            "Settings may also come from [tool.zorbel] in the nearest "
            "pyproject.toml (style, fences, fence-style, fence-min-lines, line-length, verify, "
            "target-version, exclude, extend-exclude, force-exclude, and inlay-hints for "
            "zorbel server; the target version also from requires-python, the line length "
            "also from [tool.black] or [tool.ruff]); command-line options win. "
            "The grid style keeps the fences a file has and adds fence lines (module or "
            "black spelling) with --fences; --no-fences and --fence-style skip are refused "
            "with it, as its fences cannot be told from a file's own. "
            "Exit codes: 0 done, 1 --check found files to change, 2 bad usage, 123 a file could not be aligned or "
            "standard input or output failed, 130/143 stopped by SIGINT/SIGTERM."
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
        "--output-format",
        choices=("text", "github", "json"),
        default="text",
        help="with --check, also report each block of lines that would change on standard "
        "output: 'github' as one ::warning workflow command per block (::error for a file "
        "that cannot be aligned), which GitHub Actions shows as annotations; 'json' as one "
        "list of objects (file, cell, line, end_line, level, message); 'text' (the "
        "default) adds nothing",
    )
    parser.add_argument(
        "--color",
        action=argparse.BooleanOptionalAction,
        default=None,  # None, not False: argparse would add "(default: False)"
        help="colour the output of --diff (default: no colour)",
    )
    for setting in SETTINGS:
        if setting.name in ("exclude", "extend_exclude") or not setting.command_line:
            continue
        if setting.kind is bool:
            parser.add_argument(
                "--" + setting.key,
                dest=setting.name,
                action=argparse.BooleanOptionalAction,
                default=None,
                help=setting.help,
            )
        elif setting.choices is None and setting.kind is not int:
            parser.add_argument(
                "--" + setting.key,
                dest=setting.name,
                metavar="KINDS",
                default=None,
                help=setting.help,
            )
        elif setting.kind is int:
            parser.add_argument(
                "--" + setting.key,
                dest=setting.name,
                type=int,
                metavar="N",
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
        default=None,
        help="skip the check that the result is the same program (default: --no-fast)",
    )
    for name in ("exclude", "extend_exclude"):
        setting = SETTINGS_BY_NAME[name]
        parser.add_argument(
            "--" + setting.key, dest=name, metavar="REGEX", default=None, help=setting.help
        )
    parser.add_argument(
        "--stdin-filename",
        metavar="PATH",
        default=None,
        help="the path of the code read from standard input, for messages, settings "
        "and excludes",
    )
    parser.add_argument(
        "--config",
        metavar="PATH",
        default=None,
        help="read [tool.zorbel] from this file instead of the nearest pyproject.toml",
    )
    parser.add_argument(
        "--line-ranges",
        metavar="START-END",
        type=_line_range,
        action="append",
        default=None,
        help="align only the groups of lines that touch lines START to END (1-based, "
        "inclusive) and copy every other line as it is; repeatable; one file only",
    )
    parser.add_argument(
        "--no-cache",
        action="store_true",
        help="neither read nor update the cache of files known to be aligned",
    )
    parser.add_argument(
        "-W",
        "--workers",
        type=_positive_int,
        default=None,
        metavar="N",
        help="number of worker processes (default: the number of cores, or none for a "
        "run of at most 8 files or 6 MB, which the command's own process aligns sooner)",
    )
    parser.add_argument("-q", "--quiet", action="store_true", help="report errors only")
    parser.add_argument(
        "-v", "--verbose", action="store_true",
        help="also report unchanged files, the settings file, the cache folder and "
        "the files the token check could not decide",
    )
    parser.add_argument("--version", action=_VersionAction)
    parser.building = False
    return parser


class _Reporter:
    def __init__(self, quiet: bool, verbose: bool) -> None:
        self.quiet = quiet
        self.verbose = verbose and not quiet

    @staticmethod
    def _write(stream: Any, text: str) -> None:
        if stream is None:  # closed when the command started
            return
        text = printable(text)
        try:
            try:
                stream.write(text + "\n")
            except UnicodeEncodeError:
                encoding = getattr(stream, "encoding", None) or "ascii"
                stream.write(text.encode(encoding, "backslashreplace").decode(encoding) + "\n")
            stream.flush()
        except OSError:
            pass  # nowhere left to report to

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
         "skipped": "would be skipped", "failed": "would fail to reformat"}
        if dry_run
        else {"changed": "reformatted", "unchanged": "left unchanged",
              "skipped": "skipped", "failed": "failed to reformat"}
    )
    parts = [_plural(counts.get(key, 0), words[key])
             for key in ("changed", "unchanged", "skipped", "failed") if counts.get(key, 0)]
    return ", ".join(parts) + "."


class _Stopped(BaseException):
    """SIGINT or SIGTERM reached the command; `code` is the exit code.

    Not an Exception, so that no handler of aligning errors swallows it.
    """

    def __init__(self, code: int) -> None:
        super().__init__(code)
        self.code = code


class _OutputClosed(Exception):
    """Standard output was closed by its reader (as `| head` does)."""


class _StreamFailed(Exception):
    """Standard input cannot be read or standard output written (a full
    disk, a closed stream); the message says why."""


def _read_stdin() -> bytes:
    if sys.stdin is None:
        raise _StreamFailed("cannot read standard input: it is closed")
    try:
        return sys.stdin.buffer.read()
    except OSError as exc:
        raise _StreamFailed(f"cannot read standard input: {exc.strerror or exc}") from None


def _on_sigterm(signum: int, frame: Any) -> None:
    raise _Stopped(EXIT_SIGTERM)


class _Output:
    """Standard output as bytes, turning write failures into one clear outcome."""

    def write(self, data: bytes) -> None:
        if sys.stdout is None:
            raise _StreamFailed("cannot write to standard output: it is closed")
        try:
            sys.stdout.buffer.write(data)
            sys.stdout.flush()
        except BrokenPipeError:
            raise _OutputClosed() from None
        except OSError as exc:
            raise _StreamFailed(f"cannot write to standard output: {exc.strerror or exc}") from None

    @staticmethod
    def silence() -> None:
        """Point standard output at /dev/null so that the exit flush cannot fail again."""
        try:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, sys.stdout.fileno())
            os.close(devnull)
        except (OSError, ValueError, AttributeError):
            pass


def _escape(text: str, in_property: bool = False) -> str:
    """Text for a workflow command: '%', CR and LF escaped, and in a
    property ':' and ',' too."""
    text = text.replace("%", "%25").replace("\r", "%0D").replace("\n", "%0A")
    if in_property:
        text = text.replace(":", "%3A").replace(",", "%2C")
    return text


class _Annotations:
    """What --output-format github or json adds on standard output: each
    block of lines that would change, and each file that cannot be aligned."""

    def __init__(self, form: str) -> None:
        self.form = form
        self.wanted = form != "text"
        self.found: List[Dict[str, Any]] = []

    @staticmethod
    def _entries(outcome: Outcome) -> Iterator[Dict[str, Any]]:
        path = outcome.path if outcome.path == "-" else os.path.normpath(outcome.path)
        if outcome.status == "failed":
            yield {"file": path, "cell": None, "line": outcome.line,
                   "end_line": outcome.line, "level": "error", "message": outcome.message}
        for cell, first, last in outcome.blocks if outcome.status == "changed" else ():
            lines = f"line {first}" if first == last else f"lines {first}-{last}"
            where = f"cell {cell}, {lines}" if cell is not None else lines.capitalize()
            yield {"file": path, "cell": cell, "line": first, "end_line": last,
                   "level": "warning", "message": f"{where} would be aligned by zorbel"}

    def add(self, outcome: Outcome, output: "_Output") -> None:
        if not self.wanted:
            return
        for entry in self._entries(outcome):
            if self.form == "json":
                self.found.append(entry)
                continue
            place = [f"file={_escape(printable(entry['file']), True)}"]
            # A notebook's lines are its cell's, which GitHub cannot place.
            if entry["line"] is not None and entry["cell"] is None:
                place += [f"line={entry['line']}", f"endLine={entry['end_line']}"]
            place.append("title=zorbel")
            output.write(f"::{entry['level']} {','.join(place)}::"
                         f"{_escape(printable(entry['message']))}\n".encode("utf-8"))

    def finish(self, output: "_Output") -> None:
        if self.form == "json":
            import json

            output.write((json.dumps(self.found, indent=2) + "\n").encode("utf-8"))


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Run the command with `argv` (default: sys.argv[1:]); return the exit code."""
    previous = None
    try:
        previous = signal.signal(signal.SIGTERM, _on_sigterm)
    except ValueError:  # not the main thread
        pass
    try:
        return _main(argv)
    except _Stopped as stop:  # before or after the files were processed
        return stop.code
    except KeyboardInterrupt:
        return EXIT_SIGINT
    except _OutputClosed:
        _Output.silence()
        return EXIT_SIGPIPE
    except _StreamFailed as exc:
        _Reporter(quiet=False, verbose=False).error(str(exc))
        _Output.silence()
        return EXIT_ERROR
    finally:
        if previous is not None:
            signal.signal(signal.SIGTERM, previous)


def _main(argv: Optional[Sequence[str]]) -> int:
    argv = list(sys.argv[1:] if argv is None else argv)
    if argv[:1] == ["server"]:
        return _serve(argv[1:])
    args = build_parser().parse_args(argv)
    report = _Reporter(args.quiet, args.verbose)

    sources = list(args.src)
    if not sources and args.stdin_filename is not None:
        sources = ["-"]
    if not sources:
        report.note("No paths given. Nothing to do.")
        return EXIT_OK
    missing = [src for src in sources if src != "-" and not os.path.lexists(src)]
    for src in missing:
        report.error(f"no such file or directory: {src}")
    if missing:
        return EXIT_USAGE
    stdin_name = args.stdin_filename
    if stdin_name is not None and "-" not in sources:
        report.error("--stdin-filename needs '-' among the paths")
        return EXIT_USAGE

    settings: Dict[str, Any] = {}
    try:
        if args.config is not None:
            pyproject: Optional[str] = args.config
        else:
            places = [stdin_name if src == "-" and stdin_name else src for src in sources]
            pyproject = find_pyproject(common_base(places))
        if pyproject is not None:
            settings = read_config(pyproject)
            report.detail(f"settings file: {pyproject}")
        # An option given on the command line wins over pyproject.toml.
        settings.update({
            setting.name: setting.convert(getattr(args, setting.name))
            for setting in SETTINGS
            if setting.command_line and getattr(args, setting.name) is not None
        })
        exclude_text = settings.get("exclude", DEFAULT_EXCLUDES)
        extend_text = settings.get("extend_exclude")
        exclude = compile_pattern(exclude_text, "exclude") if exclude_text else None
        extend = compile_pattern(extend_text, "extend-exclude") if extend_text else None
        refused = aligning.refused_settings(settings)
        if refused is not None:
            raise ValueError(refused)
        layout = Mode.from_settings(settings)
        target = settings.get("target_version") or TargetVersion.running()
    except (ConfigError, ValueError) as exc:
        report.error(str(exc))
        return EXIT_USAGE

    mode = "diff" if args.diff else "check" if args.check else "write"
    if args.output_format != "text" and mode != "check":
        report.error(f"--output-format {args.output_format} reports what --check finds: "
                     "add --check (and leave out --diff)")
        return EXIT_USAGE
    annotations = _Annotations(args.output_format)
    line_ranges = tuple(args.line_ranges) if args.line_ranges else None
    options = Options(mode=mode, layout=layout, fast=bool(args.fast), line_ranges=line_ranges,
                      verify=settings.get("verify", Verify.TOKENS), target=target,
                      blocks=annotations.wanted)
    excludes = Excludes(
        patterns=tuple(p for p in (exclude, extend) if p is not None),
        # An explicit exclude replaces the default one and the .gitignore files.
        gitignore="exclude" not in settings,
        force=settings.get("force_exclude", False),
    )

    found = discover(sources, excludes, stdin_name)
    if line_ranges is not None and (len(found.files) > 1 or
                                    any(os.path.isdir(s) for s in sources if s != "-")):
        report.error("--line-ranges works on one file (or standard input) at a time")
        return EXIT_USAGE
    for message in found.errors:
        report.error(message)
    for folder in found.empty_dirs:
        report.note(f"note: no Python files found in {folder}")
    for path in found.excluded:
        report.detail(f"{stdin_name if path == '-' else path} excluded")
    output = _Output()
    dry_run = mode != "write"
    if "-" in found.excluded and mode == "write":
        # An editor piping an excluded file gets it back as it was.
        output.write(_read_stdin())
    if not found.files:
        if found.errors:
            return EXIT_ERROR
        report.note("No Python files are present to be aligned. Nothing to do.")
        return EXIT_OK

    # The cache: content hashes known aligned under this version and these settings.
    cache_path = None
    known: Optional[FrozenSet[bytes]] = None
    if args.no_cache or line_ranges is not None:
        # A file left as it is under line ranges may still need aligning elsewhere.
        report.detail("cache: off")
    else:
        from zorbel import cache

        cache_path = cache.cache_file(repr(options.layout))
        known = cache.load(cache_path, report.note)
        report.detail(f"cache folder: {os.path.dirname(cache_path)}")
    newly_aligned: List[bytes] = []

    counts = {"changed": 0, "unchanged": 0, "skipped": 0, "failed": len(found.errors)}
    undecided = 0
    written: List[str] = []
    reported = set()
    runners: List[Runner] = []
    stdin_data: Optional[bytes] = None
    workers = args.workers or _default_workers()
    chosen = args.workers is not None  # else a small run stays in this process

    def outcomes() -> Iterator[Outcome]:
        nonlocal stdin_data
        batch: List[str] = []
        for path in found.files:
            if path != "-":
                batch.append(path)
                continue
            if batch:
                runners.append(Runner(batch, options, workers, known, chosen))
                yield from runners[-1]
            batch = []
            if stdin_data is None:
                stdin_data = _read_stdin()
            if stdin_name is None:
                yield process_stdin(stdin_data, options)
            else:
                outcome = process_stdin(stdin_data, options, stdin_name)
                outcome.path = stdin_name
                yield outcome
        if batch:
            runners.append(Runner(batch, options, workers, known, chosen))
            yield from runners[-1]

    def stop_workers() -> None:
        for runner in runners:
            runner.stop()

    try:
        for outcome in outcomes():
            reported.add(id(outcome))
            annotations.add(outcome, output)
            counts[outcome.status] += 1
            undecided += outcome.undecided
            if outcome.check:
                report.detail(f"{outcome.path}: {outcome.check}")
            if outcome.status == "failed":
                report.error(outcome.message)
                continue
            if outcome.status == "skipped":
                # Neither aligned nor known aligned: said, never cached.
                report.note(f"{'would skip' if dry_run else 'skipped'} {outcome.path}: "
                            f"{outcome.message}")
                if outcome.output is not None:
                    output.write(outcome.output)
                continue
            if (outcome.aligned_digest is not None and outcome.path != "-"
                    and not outcome.cached):
                newly_aligned.append(outcome.aligned_digest)
            if outcome.output is not None:
                output.write(outcome.output)
            if outcome.diff:
                diff = without_surrogates(outcome.diff)
                if args.color:
                    from zorbel.diffing import colour_diff

                    diff = colour_diff(diff)
                output.write(diff.encode("utf-8", "surrogateescape"))
            if outcome.status == "changed":
                if not dry_run:
                    written.append(outcome.path)
                report.note(("would reformat " if dry_run else "reformatted ") + outcome.path)
                if outcome.note:
                    report.note(f"note: {outcome.path} {outcome.note}")
            else:
                report.detail(f"{outcome.path} already aligned")
            if outcome.detail:
                report.detail(f"{outcome.path}: {outcome.detail}")
    except (_Stopped, KeyboardInterrupt) as exc:
        code = exc.code if isinstance(exc, _Stopped) else EXIT_SIGINT
        try:
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
        except ValueError:
            pass
        stop_workers()
        if not dry_run:
            for runner in runners:
                for outcome in runner.finished.values():
                    if (outcome.status == "changed" and id(outcome) not in reported
                            and not outcome.waiting):
                        written.append(outcome.path)
        report.error(
            f"stopped by {'SIGINT' if code == EXIT_SIGINT else 'SIGTERM'}; "
            + (f"{_plural(len(written), 'reformatted')} before the stop: "
               + ", ".join(written) if written else "no file was written")
        )
        return code
    except (_OutputClosed, _StreamFailed):
        stop_workers()
        raise
    finally:
        if cache_path is not None and newly_aligned:
            from zorbel import cache

            cache.save(cache_path, known or frozenset(), newly_aligned)

    annotations.finish(output)
    if undecided:
        report.detail(f"{_plural(undecided, 'checked by syntax tree')}: "
                      "the token check could not decide")
    report.note(summary(counts, dry_run))
    if counts["failed"]:
        return EXIT_ERROR
    if args.check and counts["changed"]:
        return EXIT_WOULD_CHANGE
    return EXIT_OK


def _serve(argv: Sequence[str]) -> int:
    """`zorbel server`: the language server, from the optional `server` extra.

    The server answers `initialize` before it loads the protocol library, so
    the library is only looked for here, not imported."""
    from importlib.util import find_spec

    for name in ("pygls", "lsprotocol"):
        try:
            found = find_spec(name) is not None
        except (ImportError, ValueError):  # ValueError: a module set to None
            found = False
        if not found:
            sys.stderr.write(
                f"error: zorbel server needs pygls and lsprotocol (no module named {name!r}); "
                "install them with: pip install 'zorbel[server]'\n"
            )
            return EXIT_USAGE
    from zorbel.server_start import main as serve

    return serve(argv)


def run() -> None:
    """Console-script entry point."""
    sys.exit(main())
