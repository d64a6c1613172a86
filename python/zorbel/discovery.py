"""Finding the files to align.

Directories are walked for `*.py`, `*.pyi` and `*.ipynb` files in a stable (sorted)
order.  A folder or file is skipped when the exclude pattern matches its
path relative to the directory given on the command line, written with
forward slashes, a leading "/" and, for folders, a trailing "/" (as Black
does), or when git's ignore rules ignore it: the `.gitignore` file at the
root (the top of the git work tree, else the project's root), those in the
folders between the root and the directory searched and those found while
walking, and in a git work tree (a worktree too) the repository's
`info/exclude` and the user's `core.excludesFile`, each read as git reads it
(a deeper file overrides a shallower one and `.gitignore` files override
`info/exclude`, which overrides `core.excludesFile`; `!pattern`
re-includes).  Symbolic links to folders are not followed, and only regular
files are taken.

Files named on the command line are always taken, unless `force_exclude` is
set: then the same excludes and `.gitignore` files apply to them too.
"""
from __future__ import annotations

import errno
import os
import re
import stat

from zorbel.records import FrozenRecord, Record

TYPE_CHECKING = False
if TYPE_CHECKING:  # pathspec is imported when a .gitignore file is found
    from typing import Dict, Hashable, List, Optional, Pattern, Sequence, Tuple

    import pathspec

    # A chain of ignore files, shallowest first: (folder, patterns).
    _Chain = Tuple[Tuple[str, "pathspec.GitIgnoreSpec"], ...]

DEFAULT_EXCLUDES = (
    r"/(\.[^/]*|venv|env|__pycache__|__pypackages__|build|dist|_build|buck-out"
    r"|node_modules|site-packages|[^/]*\.egg-info)/$"
)

SOURCE_SUFFIXES = (".py", ".pyi", ".ipynb")

# What marks a project's root, looking upwards from the paths given.
ROOT_MARKERS = (".git", ".hg", "pyproject.toml")


class Discovery(Record):
    FIELDS = ("files", "empty_dirs", "errors", "excluded")

    def __init__(self) -> None:
        self.files: List[str] = []
        # Directories given on the command line in which no file was found.
        self.empty_dirs: List[str] = []
        # One line per folder or ignore file that could not be read.
        self.errors: List[str] = []
        # Files named on the command line that the excludes leave out.
        self.excluded: List[str] = []


class Excludes(FrozenRecord):
    FIELDS = ("patterns", "gitignore", "force")
    patterns: Tuple[Pattern[str], ...]
    gitignore: bool  # honour .gitignore files
    force: bool  # also for files named on the command line

    def __init__(self, patterns: Tuple[Pattern[str], ...] = (), gitignore: bool = True,
                 force: bool = False) -> None:
        self._set(patterns=patterns, gitignore=gitignore, force=force)


def compile_pattern(pattern: str, option: str) -> Pattern[str]:
    try:
        return re.compile(pattern)
    except re.error as exc:
        raise ValueError(f"invalid regular expression for {option}: {exc}") from exc


def project_root(path: str) -> str:
    """The nearest folder at or above `path` that holds a root marker, else `path`'s folder."""
    start = os.path.abspath(path)
    if not os.path.isdir(start):
        start = os.path.dirname(start)
    folder = start
    while True:
        if any(os.path.exists(os.path.join(folder, marker)) for marker in ROOT_MARKERS):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            return start
        folder = parent


def ignore_root(path: str) -> str:
    """Where ignore files start for `path`: the top of its git work tree
    (the nearest folder at or above it holding `.git`), else its project
    root."""
    start = os.path.abspath(path)
    if not os.path.isdir(start):
        start = os.path.dirname(start)
    folder = start
    while True:
        if os.path.lexists(os.path.join(folder, ".git")):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            return project_root(start)
        folder = parent


def git_dirs(top: str) -> Optional[Tuple[str, str]]:
    """The git folder of the work tree at `top` and its common folder (the
    main repository's, for a worktree made by `git worktree add`), or None
    when `top` has no readable `.git`."""
    dot_git = os.path.join(top, ".git")
    if os.path.isdir(dot_git):
        git_dir = dot_git
    else:
        try:
            with open(dot_git, encoding="utf-8", errors="surrogateescape") as handle:
                first = handle.readline().strip()
        except OSError:
            return None
        if not first.startswith("gitdir:"):
            return None
        git_dir = os.path.join(top, first[len("gitdir:"):].strip())
    common = git_dir
    try:
        with open(os.path.join(git_dir, "commondir"), encoding="utf-8",
                  errors="surrogateescape") as handle:
            common = os.path.join(git_dir, handle.readline().strip())
    except OSError:
        pass
    return os.path.normpath(git_dir), os.path.normpath(common)


_CONFIG_SECTION = r'\s*\[\s*([A-Za-z0-9.-]+)\s*(?:"(?:[^"\\]|\\.)*"\s*)?\]'
_CONFIG_ENTRY = r"\s*([A-Za-z][A-Za-z0-9-]*)\s*(?:=(.*))?$"


def _config_value(text: str) -> str:
    """A git config value as git reads it: quotes joined, escapes applied,
    an unquoted `#` or `;` starting a comment, outer white space dropped."""
    out: List[str] = []
    quoted = False
    index = 0
    while index < len(text):
        char = text[index]
        if char == "\\" and index + 1 < len(text):
            following = text[index + 1]
            out.append({"n": "\n", "t": "\t", "b": "\b"}.get(following, following))
            index += 2
            continue
        if char == '"':
            quoted = not quoted
        elif char in "#;" and not quoted:
            break
        else:
            out.append(char)
        index += 1
    return "".join(out).strip()


def read_git_setting(paths: Sequence[str], section: str, key: str) -> Optional[str]:
    """The last value of `section.key` in the git config files `paths`
    (read in order, later ones winning), or None.  Names are matched without
    regard to case; subsections and include files are not followed."""
    found = None
    for path in paths:
        try:
            with open(path, encoding="utf-8", errors="surrogateescape") as handle:
                lines = handle.read().splitlines()
        except OSError:
            continue
        current = ""
        for line in lines:
            header = re.match(_CONFIG_SECTION, line)
            if header:
                current = header.group(1).lower() if '"' not in header.group(0) else ""
                line = line[header.end():]
            entry = re.match(_CONFIG_ENTRY, line)
            if entry and current == section and entry.group(1).lower() == key:
                found = _config_value(entry.group(2) or "")
    return found


def _user_config_folder() -> str:
    return os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")


def excludes_file(common_dir: str, git_dir: str) -> str:
    """The file `core.excludesFile` names, from the system, user, repository
    and worktree configs; by default `$XDG_CONFIG_HOME/git/ignore`."""
    paths = []
    if not os.environ.get("GIT_CONFIG_NOSYSTEM"):
        paths.append(os.environ.get("GIT_CONFIG_SYSTEM") or "/etc/gitconfig")
    if os.environ.get("GIT_CONFIG_GLOBAL"):
        paths.append(os.environ["GIT_CONFIG_GLOBAL"])
    else:
        paths += [os.path.join(_user_config_folder(), "git", "config"),
                  os.path.join(os.path.expanduser("~"), ".gitconfig")]
    paths += [os.path.join(common_dir, "config"), os.path.join(git_dir, "config.worktree")]
    named = read_git_setting(paths, "core", "excludesfile")
    if not named:
        return os.path.join(_user_config_folder(), "git", "ignore")
    return os.path.expanduser(named)


class _IgnoreFiles:
    """Reads each ignore file once."""

    def __init__(self, errors: List[str]) -> None:
        self._patterns: Dict[str, Optional["pathspec.GitIgnoreSpec"]] = {}
        self._repository: Dict[str, _Chain] = {}
        self._errors = errors

    def _read(self, path: str) -> Optional[pathspec.GitIgnoreSpec]:
        if path in self._patterns:
            return self._patterns[path]
        patterns = None
        if os.path.isfile(path):
            import pathspec

            try:
                with open(path, encoding="utf-8", errors="surrogateescape") as handle:
                    patterns = pathspec.GitIgnoreSpec.from_lines(handle.read().splitlines())
            except OSError as exc:
                self._errors.append(f"cannot read {path}: {exc.strerror or exc}")
            except Exception as exc:  # a pattern pathspec refuses
                self._errors.append(f"cannot use {path}: {exc}")
        self._patterns[path] = patterns
        return patterns

    def patterns_of(self, folder: str) -> Optional[pathspec.GitIgnoreSpec]:
        return self._read(os.path.join(folder, ".gitignore"))

    def repository_rules(self, top: str) -> _Chain:
        """The ignore files of the git work tree at `top` other than its
        `.gitignore` files, weakest first: `core.excludesFile`, then the
        repository's `info/exclude`; both are read relative to `top`."""
        if top in self._repository:
            return self._repository[top]
        chain: _Chain = ()
        dirs = git_dirs(top)
        if dirs is not None:
            git_dir, common_dir = dirs
            for path in (excludes_file(common_dir, git_dir),
                         os.path.join(common_dir, "info", "exclude")):
                patterns = self._read(path)
                if patterns is not None:
                    chain += ((top, patterns),)
        self._repository[top] = chain
        return chain

    def extend(self, chain: _Chain, folder: str) -> _Chain:
        if os.path.lexists(os.path.join(folder, ".git")):
            # A work tree's top: its repository's rules, then its .gitignore.
            chain = chain + self.repository_rules(folder)
        patterns = self.patterns_of(folder)
        return chain + ((folder, patterns),) if patterns is not None else chain

    def chain_down_to(self, root: str, folder: str) -> _Chain:
        """The ignore files from `root` down to `folder`, both included."""
        chain: _Chain = ()
        relative = os.path.relpath(folder, root)
        if relative.startswith(os.pardir):
            return self.extend(chain, folder)
        current = root
        chain = self.extend(chain, current)
        if relative != os.curdir:
            for part in relative.split(os.sep):
                current = os.path.join(current, part)
                chain = self.extend(chain, current)
        return chain


def _ignored(chain: _Chain, path: str, is_dir: bool) -> bool:
    """Whether the deepest ignore file with an opinion on `path` ignores it."""
    for folder, patterns in reversed(chain):
        relative = os.path.relpath(path, folder).replace(os.sep, "/")
        if relative.startswith("../"):
            continue
        if is_dir:
            relative += "/"
        include = patterns.check_file(relative).include
        if include is not None:
            return bool(include)
    return False


def _excluded(relative: str, patterns: Sequence[Pattern[str]]) -> bool:
    return any(pattern.search(relative) for pattern in patterns)


def _is_regular_file(path: str) -> bool:
    """Whether a file found in a walk is a regular file, through links.

    FIFOs, devices, sockets and links to nothing (such as an editor's lock
    files) are not; a file that cannot be looked at for another reason is
    left to the reader, which reports it.
    """
    try:
        mode = os.stat(path).st_mode
    except OSError as exc:
        return exc.errno not in (errno.ENOENT, errno.ELOOP)
    return stat.S_ISREG(mode)


def walk(root: str, excludes: Excludes, ignore_files: _IgnoreFiles, chain: _Chain,
         errors: List[str]) -> List[str]:
    found: List[str] = []
    chains = {root: ignore_files.extend(chain, os.path.abspath(root))
              if excludes.gitignore else ()}

    def unreadable(exc: OSError) -> None:
        name = os.fsdecode(exc.filename) if exc.filename is not None else root
        errors.append(f"cannot read folder {name}: {exc.strerror or exc}")

    for folder, dirs, files in os.walk(root, onerror=unreadable):
        here = chains.pop(folder, ())
        relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        prefix = "/" if relative_folder == "." else "/" + relative_folder + "/"
        absolute_folder = os.path.abspath(folder)
        kept = []
        for name in sorted(dirs):
            full = os.path.join(folder, name)
            if _excluded(prefix + name + "/", excludes.patterns) or os.path.islink(full):
                continue
            if here and _ignored(here, os.path.join(absolute_folder, name), True):
                continue
            kept.append(name)
            if excludes.gitignore:
                chains[full] = ignore_files.extend(here, os.path.join(absolute_folder, name))
        dirs[:] = kept
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            if _excluded(prefix + name, excludes.patterns):
                continue
            if here and _ignored(here, os.path.join(absolute_folder, name), False):
                continue
            full = os.path.join(folder, name)
            if not _is_regular_file(full):
                continue
            found.append(full)
    return found


def _force_excluded(path: str, root: str, excludes: Excludes, ignore_files: _IgnoreFiles) -> bool:
    """Whether the excludes leave out `path`, a file named on the command line."""
    absolute = os.path.abspath(path)
    relative = os.path.relpath(absolute, root)
    if relative.startswith(os.pardir):
        relative = absolute.lstrip(os.sep)
    parts = relative.split(os.sep)
    for depth in range(1, len(parts) + 1):
        is_dir = depth < len(parts)
        text = "/" + "/".join(parts[:depth]) + ("/" if is_dir else "")
        if _excluded(text, excludes.patterns):
            return True
    top = ignore_root(absolute)
    if excludes.gitignore and not os.path.relpath(absolute, top).startswith(os.pardir):
        # A file in an ignored folder is ignored whatever deeper files say.
        folder = top
        for part in os.path.relpath(absolute, top).split(os.sep)[:-1]:
            chain = ignore_files.chain_down_to(top, folder)
            folder = os.path.join(folder, part)
            if _ignored(chain, folder, True):
                return True
        if _ignored(ignore_files.chain_down_to(top, folder), absolute, False):
            return True
    return False


def _identity(path: str) -> Hashable:
    """The same for two paths of one file (through links): its device and inode."""
    if path == "-":
        return path
    try:
        info = os.stat(path)
        return (info.st_dev, info.st_ino)
    except OSError:
        return os.path.realpath(path)


def discover(
    sources: List[str],
    excludes: Excludes,
    stdin_filename: Optional[str] = None,
) -> Discovery:
    """Expand the command line's paths ("-" stays as it is).

    Missing paths must have been rejected before.  With `stdin_filename`,
    "-" is dropped when `excludes.force` leaves that path out.
    """
    result = Discovery()
    ignore_files = _IgnoreFiles(result.errors)
    roots: Dict[str, str] = {}

    def root_of(path: str) -> str:
        folder = os.path.dirname(os.path.abspath(path))
        if folder not in roots:
            roots[folder] = project_root(folder)
        return roots[folder]

    seen = set()
    for source in sources:
        if source != "-" and os.path.isdir(source):
            absolute = os.path.abspath(source)
            root = ignore_root(absolute)
            parent_chain = (ignore_files.chain_down_to(root, os.path.dirname(absolute))
                            if excludes.gitignore and absolute != root else ())
            files = walk(source, excludes, ignore_files, parent_chain, result.errors)
            if not files:
                result.empty_dirs.append(source)
        else:
            named = stdin_filename if source == "-" else source
            if (excludes.force and named is not None
                    and _force_excluded(named, root_of(named), excludes, ignore_files)):
                result.excluded.append(source)
                continue
            files = [source]
        for path in files:
            key = _identity(path)
            if key in seen:
                continue
            seen.add(key)
            result.files.append(path)
    return result
