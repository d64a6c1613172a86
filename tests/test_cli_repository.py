"""The command in a repository: .gitignore files, --force-exclude, settings
files, and standard input from an editor, on real folders in a temporary
directory."""
from __future__ import annotations

import os
from pathlib import Path

import pytest

from cli_helpers import ALIGNED, SOURCE, assert_clean_error, run_zorbel


def make_tree(root: Path, files: dict) -> None:
    """Write `files` ({relative path: text}) under `root`."""
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def checked_files(result) -> list:
    """The paths a --check run would reformat, with / separators."""
    return sorted(
        line.split(" ", 2)[2].replace(os.sep, "/")
        for line in result.stderr.decode().splitlines()
        if line.startswith("would reformat ")
    )


# --- .gitignore -----------------------------------------------------------------


REPO = {
    ".git/HEAD": "ref: refs/heads/main\n",
    ".gitignore": "generated/\n*_pb2.py\n/top_only.py\n",
    "top_only.py": SOURCE,
    "app/top_only.py": SOURCE,
    "app/main.py": SOURCE,
    "app/messages_pb2.py": SOURCE,
    "generated/out.py": SOURCE,
    "app/.gitignore": "local_*.py\n!local_keep.py\n",
    "app/local_scratch.py": SOURCE,
    "app/local_keep.py": SOURCE,
    "app/sub/.gitignore": "!messages_pb2.py\n",
    "app/sub/messages_pb2.py": SOURCE,
    "app/sub/deep.py": SOURCE,
}
KEPT = ["app/local_keep.py", "app/main.py", "app/sub/deep.py", "app/sub/messages_pb2.py",
        "app/top_only.py"]


@pytest.mark.parametrize("where, target, expected", [
    # from the root: root and nested files, negations, anchored patterns
    ("", ".", KEPT),
    # from a sub-folder: the root's .gitignore still applies (*_pb2.py, generated/)
    ("app", ".", [k[len("app/"):] for k in KEPT if k.startswith("app/")]),
    # a sub-folder named from the root
    ("", "app/sub", ["app/sub/deep.py", "app/sub/messages_pb2.py"]),
])
def test_gitignore_files_are_honoured(tmp_path, where, target, expected):
    make_tree(tmp_path, REPO)
    result = run_zorbel("--check", target, cwd=tmp_path / where)
    assert result.returncode == 1, result.stderr
    found = [path[2:] if path.startswith("./") else path for path in checked_files(result)]
    assert found == sorted(os.path.normpath(e).replace(os.sep, "/") if target == "." else e
                           for e in expected)


# --- git's other ignore rules, in real repositories ---------------------------------


@pytest.fixture
def git(tmp_path):
    """Runs git in a folder with a private user set-up: no system config, a
    user config of the test's own (`home/.gitconfig`) and config folder."""
    import shutil
    import subprocess

    if shutil.which("git") is None:
        pytest.skip("git is not installed")
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
           "GIT_CONFIG_NOSYSTEM": "1", "GIT_AUTHOR_NAME": "t", "GIT_AUTHOR_EMAIL": "t@t",
           "GIT_COMMITTER_NAME": "t", "GIT_COMMITTER_EMAIL": "t@t"}
    env_all = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env_all.update(env)

    def run(*args, cwd):
        return subprocess.run(["git", *args], cwd=str(cwd), env=env_all, check=True,
                              capture_output=True, text=True).stdout

    run.env = env
    run.home = home
    return run


def git_sees(git, cwd) -> list:
    """The Python files git would show in `cwd`: tracked, or untracked and not ignored."""
    listed = git("ls-files", "--cached", "--others", "--exclude-standard", cwd=cwd)
    return sorted(path for path in listed.splitlines() if path.endswith(".py"))


def zorbel_sees(git, cwd) -> list:
    result = run_zorbel("--check", ".", cwd=cwd, env=git.env)
    assert result.returncode in (0, 1), result.stderr
    return [path[2:] for path in checked_files(result)]


GIT_TREE = {name: SOURCE for name in (
    "a.py", "local_only.py", "scratch/notes.py", "scratch/keep.py", "editor_tmp.py",
    "app/editor_tmp.py", "app/mine.py", "app/main.py", "app/sub/editor_keep.py",
)}
# Each layer overrides the one before: .gitignore files beat info/exclude,
# which beats core.excludesFile.
USER_IGNORE = "editor_*.py\nmine.py\n"
INFO_EXCLUDE = "local_only.py\nscratch/\n!mine.py\n"
GITIGNORES = {".gitignore": "!app/sub/editor_keep.py\n", "app/.gitignore": "mine.py\n"}


@pytest.mark.parametrize("how", ["setting", "default-file"])
def test_info_exclude_and_the_users_excludes_file_are_honoured_as_git_honours_them(
    tmp_path, git, how
):
    repo = tmp_path / "repo"
    repo.mkdir()
    git("init", "-q", ".", cwd=repo)
    make_tree(repo, {**GIT_TREE, **GITIGNORES})
    (repo / ".git" / "info").mkdir(exist_ok=True)
    (repo / ".git" / "info" / "exclude").write_text(INFO_EXCLUDE)
    if how == "setting":
        (tmp_path / "ignores").write_text(USER_IGNORE)
        (git.home / ".gitconfig").write_text(
            '[user]\n\tname = t\n[Core]  # the section name is not case-sensitive\n'
            f'\texcludesFile = "{tmp_path / "ignores"}" ; a comment\n')
    else:
        make_tree(git.home / ".config", {"git/ignore": USER_IGNORE})
    expected = ["a.py", "app/main.py", "app/sub/editor_keep.py"]
    assert git_sees(git, repo) == expected
    assert zorbel_sees(git, repo) == expected
    # from a sub-folder, and with a file named under --force-exclude
    assert zorbel_sees(git, repo / "app") == ["main.py", "sub/editor_keep.py"]
    named = run_zorbel("--check", "--force-exclude", "mine.py", "editor_tmp.py", "main.py",
                       cwd=repo / "app", env=git.env)
    assert checked_files(named) == ["main.py"]


def test_a_worktree_follows_its_repositorys_info_exclude(tmp_path, git):
    repo = tmp_path / "repo"
    repo.mkdir()
    git("init", "-q", ".", cwd=repo)
    make_tree(repo, {"a.py": SOURCE, ".gitignore": "generated/\n"})
    git("add", ".", cwd=repo)
    git("commit", "-qm", "start", cwd=repo)
    git("worktree", "add", "-q", "-b", "side", str(tmp_path / "side"), cwd=repo)
    side = tmp_path / "side"
    assert (side / ".git").is_file()
    (repo / ".git" / "info").mkdir(exist_ok=True)
    (repo / ".git" / "info" / "exclude").write_text("local_*.py\n")
    # the worktree's own config may name another excludes file
    git("config", "extensions.worktreeConfig", "true", cwd=repo)
    (tmp_path / "side-ignores").write_text("tmp_*.py\n")
    git("config", "--worktree", "core.excludesFile", str(tmp_path / "side-ignores"), cwd=side)
    make_tree(side, {"b.py": SOURCE, "local_x.py": SOURCE, "tmp_y.py": SOURCE,
                     "generated/c.py": SOURCE, "pkg/local_z.py": SOURCE, "pkg/d.py": SOURCE})
    expected = ["a.py", "b.py", "pkg/d.py"]
    assert git_sees(git, side) == expected
    assert zorbel_sees(git, side) == expected
    # the main work tree has none of the worktree's setting
    make_tree(repo, {"tmp_y.py": SOURCE, "local_x.py": SOURCE})
    assert git_sees(git, repo) == zorbel_sees(git, repo) == ["a.py", "tmp_y.py"]


def test_a_pyproject_below_the_top_of_the_work_tree_keeps_the_outer_rules(tmp_path, git):
    git("init", "-q", ".", cwd=tmp_path)
    make_tree(tmp_path, {".gitignore": "*_pb2.py\n", "service/pyproject.toml": "",
                         "service/a.py": SOURCE, "service/api_pb2.py": SOURCE})
    (tmp_path / ".git" / "info" / "exclude").write_text("scratch.py\n")
    (tmp_path / "service" / "scratch.py").write_text(SOURCE)
    assert zorbel_sees(git, tmp_path / "service") == ["a.py"]


def test_explicit_exclude_replaces_gitignore_and_extend_exclude_adds(tmp_path):
    make_tree(tmp_path, {".git/HEAD": "", ".gitignore": "skipped.py\n",
                         "skipped.py": SOURCE, "kept.py": SOURCE, "other.py": SOURCE})
    default = run_zorbel("--check", ".", cwd=tmp_path)
    assert checked_files(default) == ["./kept.py", "./other.py"]
    extended = run_zorbel("--check", "--extend-exclude", "other", ".", cwd=tmp_path)
    assert checked_files(extended) == ["./kept.py"]
    explicit = run_zorbel("--check", "--exclude", "/kept", ".", cwd=tmp_path)
    assert checked_files(explicit) == ["./other.py", "./skipped.py"]


def test_a_symlinked_folder_is_not_followed_in_a_walk_but_searched_when_named(tmp_path):
    make_tree(tmp_path, {".git/HEAD": "", "real/.gitignore": "ignored.py\n",
                         "real/a.py": SOURCE, "real/ignored.py": SOURCE,
                         "project/b.py": SOURCE})
    (tmp_path / "project" / "linked").symlink_to(tmp_path / "real", target_is_directory=True)
    walked = run_zorbel("--check", "project", cwd=tmp_path)
    assert checked_files(walked) == ["project/b.py"]
    named = run_zorbel("--check", "project/linked", cwd=tmp_path)
    assert checked_files(named) == ["project/linked/a.py"]


def test_a_fifo_found_in_a_walk_is_skipped(tmp_path):
    make_tree(tmp_path, {".git/HEAD": "", "a.py": SOURCE})
    os.mkfifo(tmp_path / "pipe.py")
    result = run_zorbel("--check", ".", cwd=tmp_path)
    assert result.returncode == 1
    assert checked_files(result) == ["./a.py"]


def test_dangling_links_found_in_a_walk_are_skipped(tmp_path):
    make_tree(tmp_path, {".git/HEAD": "", "a.py": SOURCE})
    os.symlink("user@host.1234:1700000000", tmp_path / ".#a.py")  # an editor's lock file
    os.symlink("gone.py", tmp_path / "dangling.py")
    os.symlink("loop.py", tmp_path / "loop.py")
    result = run_zorbel("--check", ".", cwd=tmp_path)
    assert result.returncode == 1, result.stderr
    assert "error" not in result.stderr.decode()
    assert checked_files(result) == ["./a.py"]


# --- --force-exclude -------------------------------------------------------------


@pytest.mark.parametrize("args, expected_checked", [
    (["build/gen.py", "src/a.py"], ["build/gen.py", "src/a.py"]),
    (["--force-exclude", "build/gen.py", "src/a.py"], ["src/a.py"]),
    (["--force-exclude", "src/ignored.py", "src/a.py"], ["src/a.py"]),
    (["--force-exclude", "--extend-exclude", "/src/", "src/a.py"], []),
])
def test_force_exclude_applies_to_named_files(tmp_path, args, expected_checked):
    make_tree(tmp_path, {".git/HEAD": "", ".gitignore": "ignored.py\n",
                         "build/gen.py": SOURCE, "src/a.py": SOURCE,
                         "src/ignored.py": SOURCE})
    result = run_zorbel("--check", *args, cwd=tmp_path)
    assert checked_files(result) == expected_checked
    assert result.returncode == (1 if expected_checked else 0), result.stderr


def test_force_exclude_from_pyproject(tmp_path):
    make_tree(tmp_path, {"pyproject.toml": "[tool.zorbel]\nforce-exclude = true\n",
                         "build/gen.py": SOURCE})
    result = run_zorbel("--check", "build/gen.py", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert checked_files(result) == []


# --- standard input from an editor -------------------------------------------------


def test_stdin_filename_names_the_code_in_messages_and_diffs(tmp_path):
    make_tree(tmp_path, {"pkg/mod.py": ""})
    result = run_zorbel("--diff", "--stdin-filename", "pkg/mod.py", "-", cwd=tmp_path,
                        stdin=SOURCE.encode())
    assert result.returncode == 0, result.stderr
    out = result.stdout.decode()
    assert out.startswith("--- pkg/mod.py\t(original)\n+++ pkg/mod.py\t(aligned)\n")
    assert "would reformat pkg/mod.py" in result.stderr.decode()
    assert (tmp_path / "pkg/mod.py").read_text() == ""  # the file itself is not touched


def test_stdin_filename_alone_reads_standard_input(tmp_path):
    result = run_zorbel("--stdin-filename", "x.py", cwd=tmp_path, stdin=SOURCE.encode())
    assert result.returncode == 0, result.stderr
    assert result.stdout == ALIGNED.encode()


def test_stdin_filename_picks_the_settings_of_its_folder(tmp_path):
    make_tree(tmp_path, {"proj/pyproject.toml": "[tool.zorbel]\nfences = true\nfence-min-lines = 1\n"})
    result = run_zorbel("--stdin-filename", "proj/m.py", "-", cwd=tmp_path,
                        stdin=SOURCE.encode())
    assert result.returncode == 0, result.stderr
    assert "# fmt: skip" in result.stdout.decode()


@pytest.mark.parametrize("flags, code, stdout", [
    # excluded and forced: the code comes back as it was
    (["--force-exclude"], 0, SOURCE),
    (["--force-exclude", "--check"], 0, ""),
    # not forced: the name does not matter, the code is aligned
    ([], 0, ALIGNED),
])
def test_stdin_in_an_excluded_folder(tmp_path, flags, code, stdout):
    make_tree(tmp_path, {".git/HEAD": "", ".gitignore": "vendored/\n"})
    result = run_zorbel(*flags, "--stdin-filename", "vendored/lib/m.py", "-",
                        cwd=tmp_path, stdin=SOURCE.encode())
    assert result.returncode == code, result.stderr
    assert result.stdout.decode() == stdout


def test_stdin_filename_without_dash_among_paths_is_a_usage_error(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_zorbel("--stdin-filename", "x.py", "a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert_clean_error(result)


# --- settings files and -v ---------------------------------------------------------


def test_config_names_the_settings_file(tmp_path):
    make_tree(tmp_path, {"pyproject.toml": "[tool.zorbel]\nfences = false\n",
                         "elsewhere/settings.toml": "[tool.zorbel]\nfences = true\nfence-min-lines = 1\n",
                         "a.py": SOURCE})
    cache = tmp_path / "cache"
    result = run_zorbel("-v", "--config", "elsewhere/settings.toml", "a.py", cwd=tmp_path,
                        env={"ZORBEL_CACHE_DIR": str(cache)})
    assert result.returncode == 0, result.stderr
    assert "# fmt: skip" in (tmp_path / "a.py").read_text()
    err = result.stderr.decode().splitlines()
    assert err[:2] == ["settings file: elsewhere/settings.toml", f"cache folder: {cache}"]


@pytest.mark.parametrize("text, message", [
    (None, "cannot read"),
    ("[tool.zorbel]\nfences = 'yes'\n", "fences must be a bool"),
    ("[tool.zorbel]\nfence-min-lines = 0\n", "fence-min-lines must be at least 1"),
    ("[tool.zorbel]\nfence-min-lines = '2'\n", "fence-min-lines must be an int"),
    ("[tool.zorbel]\nfence-style = 'pairs'\n", "fence-style must be one of skip, module, black"),
    ("[tool.zorbel\n", "cannot parse"),
])
def test_bad_config_file_is_a_usage_error(tmp_path, text, message):
    if text is not None:
        (tmp_path / "s.toml").write_text(text)
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_zorbel("--config", "s.toml", "a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert message in assert_clean_error(result)
    assert (tmp_path / "a.py").read_text() == SOURCE


def test_verbose_names_the_default_cache_folder(tmp_path):
    (tmp_path / "a.py").write_text(ALIGNED)
    env = {"ZORBEL_CACHE_DIR": "", "XDG_CACHE_HOME": str(tmp_path / "xdg")}
    result = run_zorbel("-v", "a.py", cwd=tmp_path, env=env)
    assert f"cache folder: {tmp_path / 'xdg' / 'zorbel'}" in result.stderr.decode()
    assert list((tmp_path / "xdg" / "zorbel").iterdir())  # the cache was written
    off = run_zorbel("-v", "--no-cache", "a.py", cwd=tmp_path, env=env)
    assert "cache: off" in off.stderr.decode()


def test_version_is_printed_on_standard_output(tmp_path):
    import zorbel

    result = run_zorbel("--version", cwd=tmp_path)
    assert result.returncode == 0
    assert result.stdout.decode() == f"zorbel {zorbel.__version__}\n"
