"""`zorbel server`: a language server over standard input and output.

It offers document formatting (align the whole document), range
formatting (align the groups that touch the selection) and inlay hints (the
alignment shown as virtual spaces, the file untouched: `zorbel.hints`).  Each answer is the
smallest set of whole-line edits; a document that cannot be aligned safely
gets an empty list of edits and a message to the editor.  Nothing raised
while aligning reaches the protocol as an error.

Every request is answered: bad parameters (a negative line, no parameters)
with InvalidParams, a document the editor has not opened with InvalidParams
too (nothing is read from disk), and any request after shutdown with
InvalidRequest.

Settings: the nearest pyproject.toml of the document (of its notebook, for
a notebook's cell; of the workspace folder, for a buffer without a file),
with the editor's ``zorbel.style``, ``zorbel.fences`` and
``zorbel.inlayHints`` (initialization options, or later
``workspace/didChangeConfiguration``) on top where the editor gives them: a
setting the editor leaves out or gives as null follows the project.  Inlay
hints are on by default when the editor says it can show them.

This module loads the protocol library, which takes a while: the command
answers ``initialize`` first (`zorbel.server_start`) and imports it after.

Documents are synchronised by incremental changes (a change may also send
the full text).  zorbel applies each change itself, at positions counted on
the lines the protocol defines (ended by CR LF, CR or LF only; a form feed
or U+2028 ends none), the lines that formatting and hints use too, so the
text aligned is always exactly the editor's.
"""
from __future__ import annotations

import logging
import os
from typing import Any, Dict, List, NamedTuple, Optional, Sequence, Tuple
from urllib.parse import unquote, urlsplit

from lsprotocol import types
from pygls.exceptions import (
    JsonRpcException,
    JsonRpcInvalidParams,
    JsonRpcInvalidRequest,
)
from pygls.lsp.server import LanguageServer
from pygls.protocol import LanguageServerProtocol
from pygls.protocol.language_server import lsp_method
from pygls.uris import to_fs_path
from pygls.workspace import TextDocument

from zorbel import __version__
from zorbel.editor import (
    EditorSettings,
    FormatFailure,
    align_document,
    document_settings,
    parse_editor_settings,
)
from zorbel.hints import inlay_hints
from zorbel.mode import Mode
from zorbel.text_edits import LineEdit, line_edits, split_lines

NAME = "zorbel"
# Code cells of a notebook that an editor sends as documents of their own.
NOTEBOOK_CELL_SCHEMES = ("vscode-notebook-cell:",)


class _BadRequest(NamedTuple):
    """A request whose parameters could not be read, kept to be answered."""

    id: Any
    method: str
    error: JsonRpcException


def _offset(text: str, lines: Sequence[str], position: types.Position,
            units: Any) -> int:
    """The index in `text` (split into `lines`) of a position whose
    character counts the client's units; past a line's end is its end,
    and past the last line the end of the text."""
    if position.line >= len(lines):
        return len(text)
    start = sum(len(line) for line in lines[:position.line])
    line = lines[position.line]
    body = line.rstrip("\r\n")
    counted = 0
    for index, char in enumerate(body):
        if counted >= position.character:
            return start + index
        counted += units(char)
    return start + len(body)


def apply_change(text: str, change: Any, units: Any) -> str:
    """`text` after one change from the editor: the whole text, or a range
    (positions in the client's units, `units(text)` counting them)
    replaced."""
    if not isinstance(change, types.TextDocumentContentChangePartial):
        return str(change.text)
    lines = split_lines(text)
    start = _offset(text, lines, change.range.start, units)
    end = _offset(text, lines, change.range.end, units)
    if end < start:
        start, end = end, start
    return text[:start] + change.text + text[end:]


class ZorbelProtocol(LanguageServerProtocol):
    """The protocol, with an answer to every request.

    A request whose parameters do not fit the protocol (a negative line, a
    line past 2**31 - 1, no parameters at all) is answered with
    InvalidParams, and every request after shutdown with InvalidRequest;
    neither is ever left unanswered.
    """

    def structure_message(self, data: Dict[str, Any]) -> Any:
        try:
            return super().structure_message(data)
        except JsonRpcException as exc:
            if "id" in data and isinstance(data.get("method"), str):
                return _BadRequest(data["id"], data["method"], exc)
            raise

    def handle_message(self, message: Any) -> None:
        if isinstance(message, _BadRequest):
            error = message.error
            if isinstance(error, JsonRpcInvalidParams):
                error = JsonRpcInvalidParams(f"invalid parameters for {message.method}")
            self._send_response(message.id, error=error.to_response_error())
            return
        method = getattr(message, "method", None)
        if self._shutdown and method is not None and method != types.EXIT:
            if getattr(message, "id", None) is not None:
                self._send_response(
                    message.id,
                    error=JsonRpcInvalidRequest(
                        f"the server is shutting down; {method} refused"
                    ).to_response_error(),
                )
            return  # a notification after shutdown is dropped
        super().handle_message(message)

    @lsp_method(types.TEXT_DOCUMENT_DID_CHANGE)
    def lsp_text_document__did_change(self, params: types.DidChangeTextDocumentParams) -> Any:
        """Applies the editor's changes on the protocol's lines and keeps
        the result as the document's whole text."""
        document = self.workspace.text_documents.get(unquote(params.text_document.uri))
        if document is not None:
            text = document.source
            units = document.position_codec.client_num_units
            for change in params.content_changes:
                text = apply_change(text, change, units)
            self.workspace.update_text_document(
                params.text_document, types.TextDocumentContentChangeWholeDocument(text=text))
        handler = self.fm.features.get(types.TEXT_DOCUMENT_DID_CHANGE)
        if handler is not None:
            yield handler, (params,), None


class ZorbelServer(LanguageServer):
    def __init__(self) -> None:
        super().__init__(
            NAME,
            __version__,
            text_document_sync_kind=types.TextDocumentSyncKind.Incremental,
            protocol_cls=ZorbelProtocol,
        )
        self.editor_settings = EditorSettings()
        self.shut_down = False
        # What the client said it can do, at initialize.
        self.client_shows_hints = False
        self.client_refreshes_hints = False

    def tell(self, message: str, kind: types.MessageType = types.MessageType.Error) -> None:
        """Show `message` in the editor; never raises."""
        try:
            self.window_show_message(types.ShowMessageParams(type=kind, message=message))
        except Exception:  # pragma: no cover - the connection is gone
            logging.getLogger(__name__).exception("cannot send a message")

    def take_settings(self, options: Any) -> None:
        parsed = parse_editor_settings(options)
        self.editor_settings = parsed.settings
        for problem in parsed.problems:
            self.tell(f"zorbel: {problem}", types.MessageType.Warning)


def _document_path(document: TextDocument) -> Optional[str]:
    """The document's file, or None for a buffer that has none."""
    if document.uri.startswith("file:"):
        try:
            return to_fs_path(document.uri)
        except Exception:
            return None
    return None


def _workspace_folder(server: ZorbelServer) -> Optional[str]:
    """The workspace's folder, for the settings of a buffer without a file."""
    try:
        root = server.workspace.root_path
    except Exception:
        return None
    return root if root and os.path.isdir(root) else None


def _settings_folder(server: ZorbelServer, uri: str) -> Optional[str]:
    """Where the settings of a document without a file of its own are
    looked for: a notebook cell's notebook's folder, else the workspace's."""
    if uri.startswith(NOTEBOOK_CELL_SCHEMES):
        try:
            notebook = to_fs_path("file://" + urlsplit(uri).path)
        except Exception:
            notebook = None
        if notebook:
            folder = os.path.dirname(notebook)
            if os.path.isdir(folder):
                return folder
    return _workspace_folder(server)


def _position(document: TextDocument, lines: Sequence[str], index: int) -> types.Position:
    """Where old line `index` starts: past the end of the text for the last line."""
    if index < len(lines) or not lines or lines[-1].endswith(("\n", "\r")):
        return types.Position(line=index, character=0)
    # Past a last line without a line ending: its end.
    last = lines[-1]
    return types.Position(
        line=len(lines) - 1, character=document.position_codec.client_num_units(last)
    )


def _text_edits(document: TextDocument, old: str, edits: List[LineEdit]) -> List[types.TextEdit]:
    lines = split_lines(old)
    return [
        types.TextEdit(
            range=types.Range(
                start=_position(document, lines, edit.start),
                end=_position(document, lines, edit.end),
            ),
            new_text=edit.text,
        )
        for edit in edits
    ]


def selected_lines(selection: types.Range) -> Tuple[int, int]:
    """The 1-based, inclusive lines a selection covers.

    A selection that ends at the start of a line (as a selection of whole
    lines does) leaves that line out.
    """
    start = selection.start.line
    end = selection.end.line
    if end > start and selection.end.character == 0:
        end -= 1
    if end < start:
        start, end = end, start
    return start + 1, end + 1


def _open_document(server: ZorbelServer, uri: str) -> TextDocument:
    """The document the editor opened at `uri`; InvalidParams for any other,
    so that nothing is read from disk (a FIFO, a device)."""
    document: Optional[TextDocument] = server.workspace.text_documents.get(unquote(uri))
    if document is None:
        raise JsonRpcInvalidParams(
            f"{uri} is not open in the editor; only open documents are aligned"
        )
    return document


def _format(
    server: ZorbelServer, uri: str, selection: Optional[types.Range]
) -> List[types.TextEdit]:
    document = _open_document(server, uri)
    try:
        text = document.source
        line_range = selected_lines(selection) if selection is not None else None
        result = align_document(
            text,
            _document_path(document),
            server.editor_settings,
            line_range,
            folder=_settings_folder(server, uri),
            notebook_cell=uri.startswith(NOTEBOOK_CELL_SCHEMES),
        )
        return _text_edits(document, text, line_edits(text, result))
    except FormatFailure as exc:
        server.tell(f"zorbel: {exc}")
    except Exception as exc:
        server.tell(f"zorbel: cannot align {uri}: {type(exc).__name__}: {exc}")
    return []


def _inlay_hints(
    server: ZorbelServer, uri: str, shown: types.Range
) -> Optional[List[types.InlayHint]]:
    document = _open_document(server, uri)
    try:
        settings = document_settings(
            _document_path(document), server.editor_settings, _settings_folder(server, uri)
        )
        if not settings.get("inlay_hints", server.client_shows_hints) or (
                document.uri.lower().endswith(".ipynb")):  # a notebook's JSON
            return []
        text = document.source
        found = inlay_hints(text, Mode.from_settings(settings), shown.start.line, shown.end.line)
    except Exception:
        # Hints are asked for as the user types, so a document that cannot
        # be aligned now gets none, without a message each time.
        return []
    # Lines as the protocol counts them, as the hints were found: a form
    # feed or U+2028 inside a line does not end it.
    lines = split_lines(text)
    units = document.position_codec.client_num_units
    return [
        types.InlayHint(
            position=types.Position(line=hint.line, character=units(lines[hint.line][:hint.column])),
            label=" " * hint.spaces,
            padding_left=False,
            padding_right=False,
        )
        for hint in found
    ]


def _refresh_hints(server: ZorbelServer) -> None:
    """Ask the editor for the hints again (settings changed)."""
    if server.client_refreshes_hints:
        try:
            server.workspace_inlay_hint_refresh(None)
        except Exception:  # pragma: no cover - the connection is gone
            logging.getLogger(__name__).exception("cannot ask for a refresh")


def _capability(capabilities: Any, *path: str) -> Any:
    for name in path:
        capabilities = getattr(capabilities, name, None)
        if capabilities is None:
            return None
    return capabilities


def build_server() -> ZorbelServer:
    server = ZorbelServer()

    @server.feature(types.INITIALIZE)
    def initialize(ls: ZorbelServer, params: types.InitializeParams) -> None:
        capabilities = params.capabilities
        ls.client_shows_hints = _capability(capabilities, "text_document", "inlay_hint") is not None
        ls.client_refreshes_hints = bool(
            _capability(capabilities, "workspace", "inlay_hint", "refresh_support")
        )
        try:
            ls.take_settings(params.initialization_options)
        except Exception as exc:
            ls.tell(f"zorbel: ignored the initialization options: {exc}")

    @server.feature(types.SHUTDOWN)
    def shutdown(ls: ZorbelServer, params: Any = None) -> None:
        ls.shut_down = True

    @server.feature(types.WORKSPACE_DID_CHANGE_CONFIGURATION)
    def did_change_configuration(
        ls: ZorbelServer, params: types.DidChangeConfigurationParams
    ) -> None:
        try:
            # Settings of other tools only (or none) leave zorbel's as they are.
            settings = params.settings
            if isinstance(settings, dict) and any(
                key == "zorbel" or str(key).startswith("zorbel.") for key in settings
            ):
                ls.take_settings(settings)
                _refresh_hints(ls)
        except Exception as exc:
            ls.tell(f"zorbel: ignored the settings: {exc}")

    @server.feature(types.TEXT_DOCUMENT_FORMATTING)
    def formatting(
        ls: ZorbelServer, params: types.DocumentFormattingParams
    ) -> List[types.TextEdit]:
        return _format(ls, params.text_document.uri, None)

    @server.feature(types.TEXT_DOCUMENT_RANGE_FORMATTING)
    def range_formatting(
        ls: ZorbelServer, params: types.DocumentRangeFormattingParams
    ) -> List[types.TextEdit]:
        return _format(ls, params.text_document.uri, params.range)

    @server.feature(types.TEXT_DOCUMENT_INLAY_HINT)
    def inlay_hint(
        ls: ZorbelServer, params: types.InlayHintParams
    ) -> Optional[List[types.InlayHint]]:
        return _inlay_hints(ls, params.text_document.uri, params.range)

    return server
