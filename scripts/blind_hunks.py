"""Blind review sets: changed hunks drawn from a corpus, shown as A and B.

    python scripts/blind_hunks.py draw --corpus build/corpora/stdlib --count 30 --seed 1 \\
        --out build/blind/RUN [--style pep8] [--zorbel-args "--line-length 100"] [--python PATH]
    python scripts/blind_hunks.py score --run build/blind/RUN --verdicts FILE [FILE ...]
    python scripts/blind_hunks.py count --corpus DIR [--style pep8] [--python PATH]

`draw` runs `PYTHON -I -X utf8 -m zorbel --diff` (PYTHON: --python, by
default this checkout's .venv; isolated, so that the corpus's own modules
are not imported in its place) over every .py file of the corpus, with an
empty settings file so that no pyproject.toml around the corpus changes
the result, and
collects every changed hunk: a block of changed lines with up to three lines
of context on each side, blocks closer than seven lines merged into one. It
draws COUNT of them at random by SEED, leaving out those whose fingerprint
(the path and a hash of the original lines) is in the ledger
(build/blind/seen.txt, or --ledger) from earlier runs, and adds the drawn
ones to it. In OUT it writes:

- hunks.md: for the reviewer, each hunk with its path in the corpus and its
  two versions A and B, which of the two is the original decided per hunk
  by SEED (as many of each letter as the count allows, in shuffled order);
  a hunk longer than --max-lines (60) shows its first lines only;
- brief.md: the reviewer's instructions;
- key.json: kept aside from the reviewer; which letter holds the aligned
  version of each hunk, with the run's settings.

`score` reads the verdict lines `N: A|B|same - reason` and prints how many
hunks the aligned version won, tied and lost, and the reasons of the lost
ones; given the files of several reviewers of one run (a panel), it scores
each, then the outcome most of them gave per hunk. `count` prints the
changed files, hunks and lines of a corpus.
"""

from __future__ import annotations

import argparse
import dataclasses
import difflib
import hashlib
import io
import json
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
import tokenize
from typing import Dict, Iterable, List, Optional, Sequence, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_PYTHON = os.path.join(ROOT, ".venv", "bin", "python")
sys.path.insert(0, os.path.join(ROOT, "tests"))  # anchor_check: the blocks of lines of one kind
CONTEXT = 3
# Files per run of the command: keeps each command line short.
BATCH = 300

BRIEF = """\
# Reviewing layout

You are a careful Python code reviewer. The file hunks.md holds {count}
numbered hunks of real Python code. Each hunk shows the same lines of one
file twice, as version A and version B; the two differ only in spacing
within lines. For each hunk, decide which version you would keep in the
codebase, or `same` if neither is better than the other. Judge each hunk on
its own, as you would in a review of that file. Neither letter is more
likely to be the better one: the order of A and B is random for each hunk.

Answer with one line per hunk, in order, and nothing else:

    N: A — short reason
    N: B — short reason
    N: same — short reason

where N is the hunk's number; the reason says in a few words what decided
it.
"""


@dataclasses.dataclass
class Hunk:
    """One changed hunk of a file: the original and the aligned lines,
    context included, starting at line `start` (1-based) of both."""

    path: str
    start: int
    original: List[str]
    aligned: List[str]

    @property
    def end(self) -> int:
        return self.start + len(self.original) - 1

    @property
    def fingerprint(self) -> str:
        digest = hashlib.sha256("\n".join(self.original).encode("utf-8", "surrogatepass"))
        return f"{self.path}\t{digest.hexdigest()[:20]}"

    @property
    def changed_lines(self) -> int:
        return sum(a != b for a, b in zip(self.original, self.aligned)) + abs(
            len(self.original) - len(self.aligned)
        )

    @property
    def spacing_only(self) -> bool:
        squeeze = lambda lines: ["".join(line.split()) for line in lines]  # noqa: E731
        return squeeze(self.original) == squeeze(self.aligned)


# ---------------------------------------------------------------------------
# Hunks from a corpus


def corpus_files(corpus: str) -> List[str]:
    """The corpus's .py files, relative to it, in a fixed order."""
    found = []
    for directory, subdirs, names in os.walk(corpus):
        subdirs.sort()
        for name in sorted(names):
            if name.endswith(".py"):
                found.append(os.path.relpath(os.path.join(directory, name), corpus))
    return found


def diff_hunks(diff: str) -> Dict[str, List[Tuple[int, List[Tuple[str, str]]]]]:
    """The hunks of a unified diff of many files (the command's --diff output):
    {path: [(first original line, [(tag, text), ...]), ...]}, tag " ", "-" or "+"."""
    files: Dict[str, List[Tuple[int, List[Tuple[str, str]]]]] = {}
    path: Optional[str] = None
    for line in diff.split("\n"):
        if line.startswith("--- ") and "\t" in line:
            path = None
        elif line.startswith("+++ ") and "\t" in line:
            path = line[4:].rsplit("\t", 1)[0]
            files.setdefault(path, [])
        elif line.startswith("@@") and path is not None:
            match = re.match(r"@@ -(\d+)(,\d+)? ", line)
            start = int(match.group(1)) if match else 1
            if match and match.group(2) == ",0":
                start += 1  # an empty original range names the line before it
            files[path].append((start, []))
        elif line[:1] in (" ", "-", "+") and path is not None and files[path]:
            files[path][-1][1].append((line[0], line[1:].rstrip("\r")))
    return files


def apply_diff(original: List[str], hunks: List[Tuple[int, List[Tuple[str, str]]]]) -> List[str]:
    """The lines of `original` with a file's diff hunks applied."""
    result: List[str] = []
    at = 0  # index of the next original line to copy
    for start, rows in hunks:
        result += original[at : start - 1]
        at = start - 1
        for tag, text in rows:
            if tag != "+":
                at += 1
            if tag != "-":
                result.append(text)
    return result + original[at:]


def statement_numbers(lines: Sequence[str]) -> Optional[List[int]]:
    """For each line, the number of the statement (logical line) it belongs
    to, or None when the lines do not tokenize."""
    numbers = [-1] * len(lines)
    statement = 0
    first: Optional[int] = None
    try:
        source = "".join(line + "\n" for line in lines)
        for token in tokenize.generate_tokens(io.StringIO(source).readline):
            if token.type in (tokenize.NL, tokenize.COMMENT) and first is None:
                continue
            if first is None:
                first = token.start[0] - 1
            if token.type in (tokenize.NEWLINE, tokenize.ENDMARKER):
                for row in range(first, min(token.end[0], len(lines))):
                    numbers[row] = statement
                statement += 1
                first = None
    except (tokenize.TokenError, SyntaxError, IndentationError):
        return None
    return numbers


def changed_hunks(
    path: str, before: List[str], after: List[str], context: int = CONTEXT
) -> List[Hunk]:
    """The hunks of two versions of a file's lines: each block of changed lines
    with up to `context` lines of context on each side, blocks at most
    2 * `context` lines apart, or in one statement (a table and the mark
    that protects it), merged into one."""
    if len(before) == len(after):
        # Changes of spacing keep the lines where they are: compare line by
        # line, never matching a line against another one.
        changed = [k for k, (x, y) in enumerate(zip(before, after)) if x != y]
        statements = statement_numbers(before) if changed else None
        groups: List[List[int]] = []
        for k in changed:
            one_statement = (
                statements is not None
                and groups
                and statements[k] >= 0
                and statements[k] == statements[groups[-1][-1]]
            )
            if groups and (k - groups[-1][-1] - 1 <= 2 * context or one_statement):
                groups[-1].append(k)
            else:
                groups.append([k])
        spans = [
            (max(0, g[0] - context), min(len(before), g[-1] + 1 + context)) * 2 for g in groups
        ]
    else:
        matcher = difflib.SequenceMatcher(None, before, after, autojunk=False)
        spans = [
            (g[0][1], g[-1][2], g[0][3], g[-1][4]) for g in matcher.get_grouped_opcodes(context)
        ]
    hunks = []
    for i1, i2, j1, j2 in spans:
        # Blank lines of context at either edge show nothing: leave them out.
        while i1 < i2 and j1 < j2 and before[i1] == after[j1] and not before[i1].strip():
            i1, j1 = i1 + 1, j1 + 1
        while (
            i1 < i2 and j1 < j2 and before[i2 - 1] == after[j2 - 1] and not before[i2 - 1].strip()
        ):
            i2, j2 = i2 - 1, j2 - 1
        hunks.append(Hunk(path, i1 + 1, before[i1:i2], after[j1:j2]))
    return hunks


def read_lines(path: str) -> Optional[List[str]]:
    """A file's lines as Python reads them (its declared encoding, any line
    end), or None when it does not decode."""
    with open(path, "rb") as handle:
        data = handle.read()
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
        text = data.decode(encoding)
    except (SyntaxError, UnicodeDecodeError, LookupError):
        return None
    if text.startswith("\ufeff"):
        text = text[1:]
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def hunks_of_diff(
    corpus: str, diff: str, context: int = CONTEXT, texts: Optional[Dict[str, Tuple]] = None
) -> List[Hunk]:
    """Every changed hunk of the diff of files of `corpus`, in path and line
    order. The diff's own hunks are not used as they are: the lines are
    compared anew, so that each hunk is as small as the change. `texts`, when
    given, receives each changed file's lines before and after."""
    hunks: List[Hunk] = []
    for path, file_hunks in sorted(diff_hunks(diff).items()):
        before = read_lines(os.path.join(corpus, path))
        if before is None:
            continue
        after = apply_diff(before, file_hunks)
        if texts is not None:
            texts[path] = (before, after)
        hunks += changed_hunks(path, before, after, context)
    return hunks


def run_zorbel(
    corpus: str, python: str, style: Optional[str], zorbel_args: Sequence[str]
) -> Tuple[str, List[str]]:
    """The command's diff over every .py file of the corpus, and its error lines."""
    files = corpus_files(corpus)
    if not files:
        raise SystemExit(f"blind_hunks: no .py files in {corpus}")
    with tempfile.NamedTemporaryFile("w", suffix=".toml", delete=False) as empty:
        settings = empty.name
    try:
        options = ["--diff", "--no-cache", "--quiet", "--config", settings]
        if style:
            options += ["--style", style]
        options += list(zorbel_args)
        diffs, errors = [], []
        for k in range(0, len(files), BATCH):
            done = subprocess.run(
                [python, "-I", "-X", "utf8", "-m", "zorbel", *options, "--", *files[k : k + BATCH]],
                cwd=corpus,
                capture_output=True,
                text=True,
                encoding="utf-8",
                errors="surrogateescape",
            )
            if done.returncode not in (0, 1, 123):
                raise SystemExit(
                    f"blind_hunks: zorbel exited {done.returncode}:\n{done.stderr.strip()}"
                )
            diffs.append(done.stdout)
            errors += [line for line in done.stderr.splitlines() if line.strip()]
    finally:
        os.unlink(settings)
    return "".join(diffs), errors


def corpus_hunks(
    corpus: str, python: str, style: Optional[str], zorbel_args: Sequence[str]
) -> Tuple[List[Hunk], List[str], Dict[str, Tuple]]:
    """Every changed hunk of the corpus, in path and line order, the errors,
    and each changed file's lines before and after."""
    diff, errors = run_zorbel(corpus, python, style, zorbel_args)
    texts: Dict[str, Tuple] = {}
    return hunks_of_diff(corpus, diff, texts=texts), errors, texts


def hunk_tags(hunk: Hunk, before: List[str], after: List[str]) -> List[str]:
    """What a hunk's changed lines are, from the blocks of lines of one kind
    of the whole file (tests/anchor_check.py): "assign in function",
    "assign", "annotation", "key", "comment" for the kinds of the blocks they
    belong to after the change, "other" for a changed line in none; and
    "hand-aligned" when one stood in a block aligned by hand before,
    "half-aligned" when one stands in a half-aligned block after."""
    from anchor_check import blocks

    rows = {hunk.start + k for k, (x, y) in enumerate(zip(hunk.original, hunk.aligned)) if x != y}
    old_text, new_text = "\n".join(before) + "\n", "\n".join(after) + "\n"
    tags = set()
    covered = set()
    for block in blocks(new_text):
        touched = rows.intersection(block.rows)
        if not touched:
            continue
        covered |= touched
        kind = block.kind
        if kind == "assign" and _in_function(before, block.rows[0]):
            kind = "assign in function"
        tags.add(kind)
        padded = any(len(after[r - 1]) > len(before[r - 1]) for r in block.rows)
        if padded and len(set(block.columns)) > 1:
            tags.add("half-aligned")
    if rows - covered:
        tags.add("other")
    for block in blocks(old_text):
        if block.aligned_by_hand and rows.intersection(block.rows):
            tags.add("hand-aligned")
    return sorted(tags)


def _in_function(lines: List[str], row: int) -> bool:
    """Whether line `row` (1-based) stands in the body of a def, by indentation."""
    indent = len(lines[row - 1]) - len(lines[row - 1].lstrip())
    for line in reversed(lines[: row - 1]):
        stripped = line.lstrip()
        width = len(line) - len(stripped)
        if not stripped or stripped.startswith("#") or width >= indent:
            continue
        if stripped.startswith(("def ", "async def ")):
            return True
        if stripped.startswith("class "):
            return False
        indent = width
    return False


# ---------------------------------------------------------------------------
# Drawing


def read_ledger(path: str) -> set:
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as handle:
        return {line.rstrip("\n") for line in handle if line.strip()}


def draw_hunks(
    hunks: Sequence[Hunk], count: int, seed: int, seen: Iterable[str] = ()
) -> Tuple[List[Hunk], List[str]]:
    """COUNT hunks not in `seen`, drawn by SEED, in the order they are to be
    shown, and the letter that holds the aligned version of each: as many
    A as B (one more of either for an odd count), shuffled."""
    seen = set(seen)
    eligible = sorted(
        (h for h in hunks if h.fingerprint not in seen), key=lambda h: (h.path, h.start)
    )
    # The same fingerprint twice in one corpus (a repeated block): keep one.
    unique: Dict[str, Hunk] = {}
    for hunk in eligible:
        unique.setdefault(hunk.fingerprint, hunk)
    pool = list(unique.values())
    rng = random.Random(seed)
    chosen = rng.sample(pool, min(count, len(pool)))
    letters = ["A", "B"] * (len(chosen) // 2 + 1)
    if len(chosen) % 2:
        letters[len(chosen) - 1] = rng.choice("AB")
    letters = letters[: len(chosen)]
    rng.shuffle(letters)
    return chosen, letters


def _fence(lines: Sequence[str]) -> str:
    """A backtick fence longer than any run of backticks in the lines."""
    longest = max((len(run) for line in lines for run in re.findall(r"`+", line)), default=0)
    return "`" * max(3, longest + 1)


def render_hunks(
    chosen: Sequence[Hunk], letters: Sequence[str], max_lines: int = 0, file_names: bool = False
) -> str:
    """The reviewer's page. A hunk longer than `max_lines` (0: no limit) is
    shown as its first `max_lines` lines in both versions; with `file_names`,
    a hunk's path is cut to its file's name (a package's name can tell the
    reviewer how its code is formatted)."""
    out = ["# Hunks", ""]
    for number, (hunk, letter) in enumerate(zip(chosen, letters), 1):
        a, b = (hunk.aligned, hunk.original) if letter == "A" else (hunk.original, hunk.aligned)
        fence = _fence(hunk.original + hunk.aligned)
        path = os.path.basename(hunk.path) if file_names else hunk.path
        title = f"## {number}. `{path}`, lines {hunk.start}-{hunk.end}"
        cut = max_lines and max(len(a), len(b)) > max_lines
        if cut:
            title += f", the first {max_lines} shown"
        out += [title, ""]
        for name, lines in (("A", a), ("B", b)):
            shown = lines[:max_lines] if cut else lines
            out += [f"Version {name}:", "", fence + "python", *shown, fence, ""]
            if cut:
                out += [f"({len(lines) - max_lines} more lines not shown.)", ""]
    return "\n".join(out)


def draw(args: argparse.Namespace) -> None:
    out = args.out
    if os.path.exists(os.path.join(out, "key.json")):
        raise SystemExit(f"blind_hunks: {out} already holds a drawn run; choose another --out")
    corpus = os.path.abspath(args.corpus)
    zorbel_args = shlex.split(args.zorbel_args or "")
    hunks, errors, texts = corpus_hunks(corpus, args.python, args.style, zorbel_args)
    ledger = args.ledger or os.path.join(os.path.dirname(os.path.abspath(out)), "seen.txt")
    seen = read_ledger(ledger)
    chosen, letters = draw_hunks(hunks, args.count, args.seed, seen)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "hunks.md"), "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(render_hunks(chosen, letters, args.max_lines, args.file_names))
    with open(os.path.join(out, "brief.md"), "w", encoding="utf-8") as f:
        f.write(BRIEF.format(count=len(chosen)))
    key = {
        "corpus": corpus,
        "seed": args.seed,
        "count": args.count,
        "max_lines": args.max_lines,
        "file_names": args.file_names,
        "style": args.style,
        "zorbel_args": zorbel_args,
        "python": os.path.abspath(args.python),
        "hunks_in_corpus": len(hunks),
        "hunks_not_seen": sum(h.fingerprint not in seen for h in hunks),
        "zorbel_errors": len(errors),
        "hunks": [
            {
                "number": n,
                "aligned": letter,
                "path": h.path,
                "start": h.start,
                "end": h.end,
                "changed_lines": h.changed_lines,
                "spacing_only": h.spacing_only,
                "tags": hunk_tags(h, *texts[h.path]),
                "fingerprint": h.fingerprint,
            }
            for n, (h, letter) in enumerate(zip(chosen, letters), 1)
        ],
    }
    with open(os.path.join(out, "key.json"), "w", encoding="utf-8") as f:
        json.dump(key, f, indent=1)
        f.write("\n")
    os.makedirs(os.path.dirname(ledger) or ".", exist_ok=True)
    with open(ledger, "a", encoding="utf-8") as f:
        f.writelines(h.fingerprint + "\n" for h in chosen)
    print(
        f"{len(hunks)} changed hunks in {corpus} ({key['hunks_not_seen']} not drawn before, "
        f"{len(errors)} files zorbel could not align); drew {len(chosen)} into {out}"
    )
    if any(not h.spacing_only for h in chosen):
        print("warning: some drawn hunks differ beyond spacing (see key.json)", file=sys.stderr)


def count(args: argparse.Namespace) -> None:
    corpus = os.path.abspath(args.corpus)
    hunks, errors, _ = corpus_hunks(
        corpus, args.python, args.style, shlex.split(args.zorbel_args or "")
    )
    files = len({h.path for h in hunks})
    lines = sum(h.changed_lines for h in hunks)
    print(
        f"{corpus}: {len(corpus_files(corpus))} files, {files} changed, "
        f"{len(hunks)} hunks, {lines} lines changed, {len(errors)} not aligned"
    )


# ---------------------------------------------------------------------------
# Scoring

_VERDICT = re.compile(r"^\W*(\d+)\s*[:.)]\W*(A|B|same)\b\s*[—–:-]*\s*(.*)$", re.IGNORECASE)


def parse_verdicts(text: str) -> Tuple[Dict[int, Tuple[str, str]], List[str]]:
    """{hunk number: (verdict, reason)} with verdict "A", "B" or "same", and
    the non-empty lines that are not verdicts."""
    verdicts: Dict[int, Tuple[str, str]] = {}
    unread = []
    for line in text.splitlines():
        match = _VERDICT.match(line.replace("*", "").replace("`", "").strip())
        if not match:
            if line.strip():
                unread.append(line)
            continue
        word = match.group(2)
        verdict = "same" if word.lower() == "same" else word.upper()
        verdicts[int(match.group(1))] = (verdict, match.group(3).strip())
    return verdicts, unread


def tally(key: dict, verdicts: Dict[int, Tuple[str, str]]) -> dict:
    """The aligned version's wins, ties and losses, in all and by tag, with
    the lost hunks."""
    result: dict = {"better": 0, "same": 0, "worse": 0, "missing": [], "worse_hunks": []}
    by_tag: Dict[str, Dict[str, int]] = {}
    for hunk in key["hunks"]:
        number = hunk["number"]
        if number not in verdicts:
            result["missing"].append(number)
            continue
        verdict, reason = verdicts[number]
        if verdict == "same":
            outcome = "same"
        elif verdict == hunk["aligned"]:
            outcome = "better"
        else:
            outcome = "worse"
            result["worse_hunks"].append((number, hunk["path"], hunk.get("tags", []), reason))
        result[outcome] += 1
        for tag in hunk.get("tags", []):
            counts = by_tag.setdefault(tag, {"better": 0, "same": 0, "worse": 0})
            counts[outcome] += 1
    result["by_tag"] = dict(sorted(by_tag.items()))
    return result


def majority(
    key: dict, panel: Sequence[Dict[int, Tuple[str, str]]]
) -> Dict[int, Tuple[str, str]]:
    """Per hunk, the outcome most reviewers of a panel gave, as a verdict
    (the aligned letter, the other one, or "same"); a hunk on which no
    outcome has more votes than every other is "same"."""
    verdicts: Dict[int, Tuple[str, str]] = {}
    for hunk in key["hunks"]:
        number, aligned = hunk["number"], hunk["aligned"]
        other = "B" if aligned == "A" else "A"
        votes = [v[number][0] for v in panel if number in v]
        if not votes:
            continue
        counts = {word: votes.count(word) for word in (aligned, other, "same")}
        top = max(counts.values())
        leaders = [word for word, n in counts.items() if n == top]
        reasons = "; ".join(v[number][1] for v in panel if number in v and v[number][0] == leaders[0])
        verdicts[number] = (leaders[0] if len(leaders) == 1 else "same", reasons)
    return verdicts


def print_tally(key: dict, verdicts: Dict[int, Tuple[str, str]], unread: Sequence[str]) -> None:
    result = tally(key, verdicts)
    total = len(key["hunks"])
    print(f"hunks: {total}")
    print(f"zorbel better: {result['better']}")
    print(f"same:          {result['same']}")
    print(f"zorbel worse:  {result['worse']}")
    if result["missing"]:
        print(f"no verdict:    {len(result['missing'])} ({', '.join(map(str, result['missing']))})")
    if unread:
        print(f"lines not read as verdicts: {len(unread)}")
    if result["by_tag"]:
        print(f"\n{'by what changed':<22}{'better':>8}{'same':>8}{'worse':>8}")
        for tag, counts in result["by_tag"].items():
            print(f"{tag:<22}" + "".join(f"{counts[o]:>8}" for o in ("better", "same", "worse")))
    if result["worse_hunks"]:
        print("\nworse:")
        for number, path, tags, reason in result["worse_hunks"]:
            print(f"  {number} ({path}; {', '.join(tags)}): {reason}")


def score(args: argparse.Namespace) -> None:
    with open(os.path.join(args.run, "key.json"), encoding="utf-8") as f:
        key = json.load(f)
    panel = []
    for path in args.verdicts:
        with open(path, encoding="utf-8") as f:
            verdicts, unread = parse_verdicts(f.read())
        if len(args.verdicts) > 1:
            print(f"== {path}")
        print_tally(key, verdicts, unread)
        panel.append(verdicts)
        if len(args.verdicts) > 1:
            print()
    if len(panel) > 1:
        print(f"== majority of {len(panel)} reviewers")
        print_tally(key, majority(key, panel), [])


def main(argv: Optional[Sequence[str]] = None) -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)

    def corpus_options(p: argparse.ArgumentParser) -> None:
        p.add_argument("--corpus", required=True, help="a folder of .py files")
        p.add_argument("--style", default=None, help="zorbel's --style (default: the build's)")
        p.add_argument(
            "--zorbel-args", default="", help="more options for zorbel, as one shell-quoted string"
        )
        p.add_argument(
            "--python",
            default=DEFAULT_PYTHON,
            help="the interpreter that has the zorbel to run (default: this checkout's .venv)",
        )

    p = commands.add_parser("draw", help="draw a review set of changed hunks")
    corpus_options(p)
    p.add_argument("--count", type=int, default=30)
    p.add_argument(
        "--max-lines",
        type=int,
        default=60,
        help="show at most this many lines of a hunk (default 60; 0: all)",
    )
    p.add_argument(
        "--file-names",
        action="store_true",
        help="show each hunk's file name only, not its path in the corpus",
    )
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--out", required=True, help="the run's folder, e.g. build/blind/RUN")
    p.add_argument(
        "--ledger", help="hunks drawn before (default: seen.txt beside the run's folder)"
    )
    p.set_defaults(handler=draw)

    p = commands.add_parser("score", help="count the verdicts of a run")
    p.add_argument("--run", required=True)
    p.add_argument(
        "--verdicts",
        required=True,
        nargs="+",
        help="one reviewer's verdict file, or several: each is scored, then their majority",
    )
    p.set_defaults(handler=score)

    p = commands.add_parser("count", help="the changed hunks of a corpus")
    corpus_options(p)
    p.set_defaults(handler=count)

    args = parser.parse_args(argv)
    args.handler(args)


if __name__ == "__main__":
    main()
