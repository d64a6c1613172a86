"""The README shows what the program does.

Every before/after example in the README is marked by a line

    <!-- example: NAME [OPTION ...] -->

followed by a ```python block (the input), a line of prose ("becomes") and a
second ```python block: what `zorbel [OPTION ...] -` writes for that input,
byte for byte.  Python blocks of `>>>` lines run as doctests.  Every other
code block of the README is a recipe, not an example.

After changing an input or the program, write the outputs anew with

    .venv/bin/python tests/test_readme.py --write
"""
from __future__ import annotations

import doctest
import json
import re
import shlex
import subprocess
import sys
from pathlib import Path
from typing import List, NamedTuple

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))

from cli_helpers import BIN, run_zorbel  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
README = ROOT / "README.md"

EXAMPLE = re.compile(
    r"<!-- example: (?P<name>[\w-]+)(?P<options>[^>]*?) -->\n"
    r"(?P<before_block>```python\n(?P<before>.*?)```)\n"
    r"\n[^`\n][^`]*?\n\n"  # one paragraph of prose, such as "becomes"
    r"(?P<after_block>```python\n(?P<after>.*?)```)",
    flags=re.S,
)
CODE_BLOCK = re.compile(r"^```(\w*)\n(.*?)^```$", flags=re.S | re.M)


class Example(NamedTuple):
    name: str
    options: List[str]
    before: str
    after: str


def examples(text: str) -> List[Example]:
    return [
        Example(m["name"], shlex.split(m["options"]), m["before"], m["after"])
        for m in EXAMPLE.finditer(text)
    ]


def aligned(example: Example, cwd) -> str:
    """What the command writes for the example's input, in a folder without
    settings of its own."""
    result = run_zorbel(*example.options, "-", cwd=cwd, stdin=example.before.encode())
    assert result.returncode == 0, result.stderr.decode()
    return result.stdout.decode()


README_TEXT = README.read_text(encoding="utf-8")
EXAMPLES = examples(README_TEXT)


def test_the_readme_marks_its_examples():
    names = [e.name for e in EXAMPLES]
    assert len(names) >= 3 and len(set(names)) == len(names)
    # A mark that the pattern does not take (a typo, a missing "becomes")
    # would leave its example unchecked.
    assert README_TEXT.count("<!-- example:") == len(EXAMPLES)


@pytest.mark.parametrize("example", EXAMPLES, ids=[e.name for e in EXAMPLES])
def test_the_readme_example_is_what_the_command_writes(tmp_path, example):
    assert example.before != example.after, "an example that shows no change"
    assert aligned(example, tmp_path) == example.after
    # and aligning the result again changes nothing
    again = example._replace(before=example.after)
    assert aligned(again, tmp_path) == example.after


FENCED = [e for e in EXAMPLES if "--fences" in e.options]


@pytest.mark.parametrize("formatter", [["ruff", "format", "-"], ["black", "-q", "-"]],
                         ids=["ruff", "black"])
@pytest.mark.parametrize("example", FENCED, ids=[e.name for e in FENCED])
def test_the_formatters_keep_a_fenced_example(tmp_path, example, formatter):
    tool = BIN / formatter[0]
    if not tool.exists():
        pytest.skip(f"{formatter[0]} is not installed")
    result = subprocess.run([str(tool), *formatter[1:]], input=example.after, cwd=tmp_path,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout == example.after


def test_every_python_block_is_an_example_or_a_doctest():
    in_examples = {e.before for e in EXAMPLES} | {e.after for e in EXAMPLES}
    for language, body in CODE_BLOCK.findall(README_TEXT):
        if language == "python":
            assert body in in_examples or body.startswith(">>>"), body


def test_the_doctests_of_the_readme_pass():
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    blocks = [body for language, body in CODE_BLOCK.findall(README_TEXT)
              if language == "python" and body.startswith(">>>")]
    assert blocks
    for index, body in enumerate(blocks):
        test = parser.get_doctest(body, {}, f"README block {index}", str(README), 0)
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0


# -- the page itself ---------------------------------------------------------


def test_the_readme_starts_with_the_demo_and_the_tests():
    _, first = CODE_BLOCK.findall(README_TEXT)[0]
    commands = [line.split("#")[0].strip() for line in first.splitlines()]
    assert commands == ["make demo", "make test"]
    makefile = (ROOT / "Makefile").read_text()
    assert re.search(r"^demo:", makefile, flags=re.M)
    assert re.search(r"^test:", makefile, flags=re.M)


def test_the_readme_is_short():
    assert len(README_TEXT.splitlines()) <= 400


def _anchors(markdown: str) -> set:
    """GitHub's anchors for the headings of a page."""
    found = set()
    for heading in re.findall(r"^#+ (.+)$", markdown, flags=re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        found.add(slug)
    return found


@pytest.mark.parametrize("page", ["README.md", "docs/development.md", "docs/internals.md"])
def test_links_between_the_pages_lead_somewhere(page):
    path = ROOT / page
    text = path.read_text(encoding="utf-8")
    # Headings inside code blocks are comments, not headings.
    prose = CODE_BLOCK.sub("", text)
    for target in re.findall(r"\]\(([^)\s]+)\)", prose):
        if re.match(r"\w+://", target):
            continue
        file_part, _, anchor = target.partition("#")
        linked = (path.parent / file_part).resolve() if file_part else path
        assert linked.exists(), f"{page}: {target}"
        if anchor:
            linked_prose = CODE_BLOCK.sub("", linked.read_text(encoding="utf-8"))
            assert anchor in _anchors(linked_prose), f"{page}: {target}"


# -- the editor set-ups ------------------------------------------------------


def _blocks(language: str) -> List[str]:
    return [body for lang, body in CODE_BLOCK.findall(README_TEXT) if lang == language]


def test_the_neovim_setup_leaves_the_settings_to_the_project():
    (lua,) = _blocks("lua")
    # No init_options: style, fences and the rest come from [tool.zorbel].
    assert "init_options" not in lua and "fences" not in lua
    assert "BufWritePre" in lua and "vim.keymap.set(\"x\"" in lua


def test_the_vscode_settings_default_to_the_projects():
    (manifest,) = [b for b in _blocks("jsonc") if "// package.json" in b]
    data = json.loads(re.sub(r"^\s*//.*$", "", manifest, flags=re.M))
    properties = data["contributes"]["configuration"]["properties"]
    assert set(properties) == {"zorbel.style", "zorbel.align", "zorbel.fences",
                               "zorbel.inlayHints"}
    # VS Code hands a setting's default to the extension as if the user had
    # chosen it: any default but null would override the project's.
    assert all(p["default"] is None for p in properties.values())
    (extension,) = [b for b in _blocks("js") if "LanguageClient" in b]
    for name in ("style", "align", "fences", "inlayHints"):
        assert f'"{name}"' in extension


# -- writing the outputs -----------------------------------------------------


def write_outputs() -> int:
    """Replace each example's output block with what the command writes."""
    import tempfile

    text = README.read_text(encoding="utf-8")
    changed = 0

    def replace(match: re.Match) -> str:
        nonlocal changed
        example = Example(match["name"], shlex.split(match["options"]),
                          match["before"], match["after"])
        with tempfile.TemporaryDirectory() as folder:
            output = aligned(example, folder)
        if output != example.after:
            changed += 1
        start, end = match.span("after")
        base = match.start()
        return match.group(0)[: start - base] + output + match.group(0)[end - base:]

    new = EXAMPLE.sub(replace, text)
    README.write_text(new, encoding="utf-8")
    return changed


if __name__ == "__main__":
    if sys.argv[1:] != ["--write"]:
        sys.exit(__doc__)
    print(f"{write_outputs()} example outputs written anew")
