"""The README's pre-commit recipes, run twice with the real tools.

Each `.pre-commit-config.yaml` shown in the README (import sorter, formatter,
zorbel) is turned into local hooks that run the installed tools with the
commands and arguments of the hook repositories (no network: pre-commit
would clone those repositories); a hook the README gives as `repo: local`
runs as written, and one from zorbel's repository with the shipped
`.pre-commit-hooks.yaml`. With `fences = true` in `pyproject.toml`, the
first run over a copy of standard-library files rewrites them and the second
one passes: the tools do not fight.
"""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from cli_helpers import BIN
from test_formatter_fences import _stdlib_sample

yaml = pytest.importorskip("yaml")

ROOT = Path(__file__).resolve().parent.parent

# The commands that the hook repositories' own hooks run.
HOOK_ENTRIES = {
    "ruff": "ruff check --force-exclude",
    "ruff-format": "ruff format --force-exclude",
    "isort": "isort",
    "black": "black",
}

PYPROJECT = """\
[tool.zorbel]
fences = true

[tool.isort]
profile = "black"
"""


def readme_recipes():
    """The YAML blocks of the README that configure pre-commit with zorbel."""
    text = (ROOT / "README.md").read_text()
    blocks = re.findall(r"```yaml\n(.*?)```", text, flags=re.S)
    return [b for b in blocks if "id: zorbel" in b and "repos:" in b]


def local_config(recipe: str) -> str:
    zorbel_hook = yaml.safe_load((ROOT / ".pre-commit-hooks.yaml").read_text())[0]
    hooks = []
    for repo in yaml.safe_load(recipe)["repos"]:
        for hook in repo["hooks"]:
            if repo["repo"] == "local":
                # A local hook runs as the README writes it.
                hooks.append(hook)
                continue
            if hook["id"] == "zorbel":
                entry = zorbel_hook["entry"]
                args = [*zorbel_hook.get("args", []), *hook.get("args", [])]
            else:
                entry = HOOK_ENTRIES[hook["id"]]
                args = hook.get("args", [])
            hooks.append({
                "id": hook["id"],
                "name": hook["id"],
                "entry": entry,
                "args": args,
                "language": "system",
                "types_or": ["python", "pyi"],
                "require_serial": True,
            })
    return yaml.safe_dump({"repos": [{"repo": "local", "hooks": hooks}]})


def test_the_readme_shows_a_recipe_per_formatter():
    recipes = readme_recipes()
    assert len(recipes) == 2
    assert any("ruff-format" in r for r in recipes) and any("id: black" in r for r in recipes)
    hook = yaml.safe_load((ROOT / ".pre-commit-hooks.yaml").read_text())[0]
    assert "--force-exclude" in hook["args"]
    # The README's own zorbel hooks leave out what the project excludes too.
    for recipe in recipes:
        for repo in yaml.safe_load(recipe)["repos"]:
            for readme_hook in repo["hooks"]:
                if readme_hook["id"] == "zorbel" and repo["repo"] == "local":
                    assert "--force-exclude" in readme_hook["entry"].split()
                    assert set(hook["types_or"]) <= set(readme_hook["types_or"])


@pytest.mark.parametrize("recipe", readme_recipes(), ids=["ruff", "black-isort"])
def test_the_recipe_settles_in_two_runs(tmp_path, recipe):
    pre_commit = BIN / "pre-commit"
    if not pre_commit.exists():
        pytest.skip("pre-commit is not installed")
    tree = tmp_path / "project"
    package = tree / "pkg"
    package.mkdir(parents=True)
    for index, (source, text) in enumerate(_stdlib_sample()[:40]):
        (package / f"m{index:02d}_{Path(source).name}").write_text(text)
    for fixture in (ROOT / "tests" / "fences").glob("*.py"):
        shutil.copy(fixture, package / f"fixture_{fixture.name}")
    (tree / "pyproject.toml").write_text(PYPROJECT)
    (tree / ".pre-commit-config.yaml").write_text(local_config(recipe))
    env = dict(
        os.environ,
        PATH=f"{BIN}{os.pathsep}{os.environ.get('PATH', '')}",
        PRE_COMMIT_HOME=str(tmp_path / "pre-commit-home"),
        BLACK_CACHE_DIR=str(tmp_path / "black-cache"),
        ZORBEL_CACHE_DIR=str(tmp_path / "zorbel-cache"),
        RUFF_CACHE_DIR=str(tmp_path / "ruff-cache"),
        GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.com",
        GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.com",
    )
    subprocess.run(["git", "init", "-q"], cwd=tree, check=True, env=env)
    subprocess.run(["git", "add", "-A"], cwd=tree, check=True, env=env)

    def run():
        return subprocess.run(
            [str(pre_commit), "run", "--all-files", "--show-diff-on-failure"],
            cwd=tree, capture_output=True, text=True, env=env, timeout=900,
        )

    first = run()
    assert first.returncode == 1, first.stdout[-3000:]  # the files were rewritten
    marked = sum(p.read_text().count("# zorbel  # fmt: skip") for p in package.glob("*.py"))
    assert marked > 0
    second = run()
    assert second.returncode == 0, second.stdout[-5000:]
