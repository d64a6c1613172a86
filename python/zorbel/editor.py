"""Aligning a document held by an editor, with the checks the command makes.

The settings are those of the nearest pyproject.toml of the document, with
the editor's own settings on top (as options on the command line win over
the file).  A result that is not the same program is never handed back,
checked as the command checks it (tokens, then the syntax tree when they
cannot decide or `verify = "tree"`): the failure, or a document that cannot
be checked because it does not parse, is reported as a `FormatFailure` whose
message the editor shows.
"""
from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import Any, Dict, List, Mapping, Optional, Tuple

from zorbel import aligning, notebook, safety
from zorbel.config import ConfigError, find_pyproject, read_config
from zorbel.mode import SETTINGS_BY_NAME, Mode, Style, TargetVersion, Verify

# The settings an editor may give: the editor's key (after "zorbel.") and
# the option name.
EDITOR_SETTINGS = {
    "style": "style",
    "fences": "fences",
    "align": "align",
    "inlayHints": "inlay_hints",
}


class FormatFailure(Exception):
    """The document was left as it is; the message says why."""


@dataclass(frozen=True)
class EditorSettings:
    """What the editor asked for; each is None where the editor said nothing."""

    style: Optional[Style] = None
    fences: Optional[bool] = None
    align: Optional[Any] = None
    inlay_hints: Optional[bool] = None

    def as_dict(self) -> Dict[str, Any]:
        """The settings given, converted as the settings table converts them
        (so that style="grid" works as Style.GRID)."""
        return {name: SETTINGS_BY_NAME[name].convert(getattr(self, name))
                for name in EDITOR_SETTINGS.values() if getattr(self, name) is not None}


@dataclass
class ParsedSettings:
    settings: EditorSettings
    problems: List[str] = field(default_factory=list)


def parse_editor_settings(options: Any) -> ParsedSettings:
    """Read `zorbel.style`, `zorbel.fences` and `zorbel.inlayHints` from an
    editor's options.

    Accepted shapes: ``{"zorbel": {"style": ..., "fences": ...}}`` and
    ``{"zorbel.style": ..., "zorbel.fences": ...}``.  A value of the wrong
    type is left out and named in `problems`; unknown keys are ignored.
    """
    found: Dict[str, Any] = {}
    problems: List[str] = []
    if isinstance(options, Mapping):
        nested = options.get("zorbel")
        if isinstance(nested, Mapping):
            found.update({key: nested[key] for key in EDITOR_SETTINGS if key in nested})
        for key in EDITOR_SETTINGS:
            if f"zorbel.{key}" in options:
                found[key] = options[f"zorbel.{key}"]
    elif options is not None:
        problems.append("the zorbel settings must be an object")
    values: Dict[str, Any] = {}
    for key, value in found.items():
        if value is None:
            continue
        name = EDITOR_SETTINGS[key]
        try:
            values[name] = SETTINGS_BY_NAME[name].convert(value)
        except ValueError as exc:
            # The message names the [tool.zorbel] key; the editor's is wanted.
            why = str(exc).replace(SETTINGS_BY_NAME[name].key, key, 1)
            problems.append(f"zorbel.{why}; {value!r} ignored")
    return ParsedSettings(EditorSettings(**values), problems)


def file_settings(folder: Optional[str]) -> Tuple[Dict[str, Any], Optional[str]]:
    """The [tool.zorbel] settings of the nearest pyproject.toml at or above
    `folder` (none for None).

    Returns the settings and the file they came from; raises FormatFailure
    for a pyproject.toml that cannot be read or holds a bad setting.
    """
    if folder is None:
        return {}, None
    try:
        pyproject = find_pyproject(folder)
        if pyproject is None:
            return {}, None
        return read_config(pyproject), pyproject
    except ConfigError as exc:
        raise FormatFailure(str(exc)) from None


def document_settings(
    path: Optional[str], editor: EditorSettings, folder: Optional[str] = None
) -> Dict[str, Any]:
    """The settings of a document: its pyproject.toml's (or, for a buffer
    without a file, `folder`'s), the editor's on top.  Raises FormatFailure."""
    if path is not None:
        folder = os.path.dirname(os.path.abspath(path))
    settings, _ = file_settings(folder)
    settings.update(editor.as_dict())
    return settings


def _align_notebook(text: str, label: str, mode: Mode) -> str:
    """A notebook's JSON with its code cells aligned (a selection aligns the
    whole notebook)."""
    try:
        aligned = notebook.align_notebook(
            text.encode("utf-8", "surrogatepass"),
            lambda code: aligning.align_source(code, mode=mode))
    except notebook.NotebookError as exc:
        raise FormatFailure(f"cannot align {label}: {exc}; nothing changed") from None
    except notebook.CellFailure as exc:
        raise FormatFailure(
            f"cannot align {label}:cell {exc.cell}: {exc.error}; nothing changed") from None
    if aligned.skipped:
        raise FormatFailure(f"zorbel left {label} as it is: {aligned.skipped}")
    return aligned.data.decode("utf-8")


def _align_cell(
    text: str, label: str, mode: Mode, line_ranges: Optional[List[Tuple[int, int]]]
) -> str:
    try:
        result, why = notebook.align_cell(
            text, lambda code: aligning.align_source(code, mode=mode, line_ranges=line_ranges))
    except safety.EquivalenceError as exc:
        raise FormatFailure(f"cannot align {label}: {exc.detail}; nothing changed") from None
    except Exception as exc:
        raise FormatFailure(
            f"cannot align {label}: {type(exc).__name__}: {exc}; nothing changed") from None
    if why:
        raise FormatFailure(f"zorbel left {label} as it is: {why}")
    return result


def align_document(
    text: str,
    path: Optional[str],
    editor: EditorSettings,
    line_range: Optional[Tuple[int, int]] = None,
    *,
    folder: Optional[str] = None,
    notebook_cell: bool = False,
) -> str:
    """The aligned text of a document, checked as the command checks it.

    A notebook (a path ending in .ipynb) has its code cells aligned in its
    JSON; with `notebook_cell`, the document is one code cell of a notebook,
    aligned around its IPython lines.

    `path` is the document's file, for settings and messages (None for a
    buffer without a file, whose settings then come from `folder`, such as
    the workspace's); `line_range`, 1-based and inclusive, limits the
    alignment to the groups that touch those lines.  Raises FormatFailure.
    """
    label = path or "<document>"
    settings = document_settings(path, editor, folder)
    refused = aligning.refused_settings(settings)
    if refused is not None:
        raise FormatFailure(f"zorbel left {label} as it is: {refused}")
    mode = Mode.from_settings(settings)
    line_ranges = None if line_range is None else [line_range]
    if path is not None and notebook.is_notebook(path):
        return _align_notebook(text, label, mode)
    if notebook_cell:
        return _align_cell(text, label, mode, line_ranges)

    failure: Optional[Exception] = None
    try:
        result = aligning.align_source(text, mode=mode, line_ranges=line_ranges)
    except Exception as exc:  # the extension reports bad input as exceptions
        result, failure = text, exc
    if result == text and failure is None:
        return text  # nothing to change, nothing to check
    if failure is not None:
        try:
            safety.parse(text, label)
        except safety.ParseError as exc:
            raise FormatFailure(
                f"cannot parse {label}:{exc.line}: {exc.message}; nothing changed"
            ) from None
        raise FormatFailure(
            f"cannot align {label}: {type(failure).__name__}: {failure}; nothing changed"
        )

    def tree_check() -> None:
        safety.check_equivalent(safety.parse(text, label), result, label)

    target = settings.get("target_version") or TargetVersion.running()
    also_tree = settings.get("verify", Verify.TOKENS) is Verify.TREE
    try:
        safety.verify_result(text, result, target.value, also_tree, tree_check)
    except safety.ParseError as exc:
        raise FormatFailure(
            f"cannot parse {exc.where(label)}; nothing changed"
        ) from None
    except safety.EquivalenceError as exc:
        raise FormatFailure(
            f"cannot align {label}: {exc.detail}; first difference at line "
            f"{exc.source_line}; nothing changed"
        ) from None
    except RecursionError:
        raise FormatFailure(
            f"cannot align {label}: too deeply nested to check that the result "
            "is the same program; nothing changed"
        ) from None
    return result
