"""`zorbel server`: a language server over standard input and output.

It offers document formatting (align the whole document) and range
formatting (align the groups that touch the selection).  Each answer is the
smallest set of whole-line edits; a document that cannot be aligned safely
gets an empty list of edits and a message to the editor.  Nothing raised
while aligning reaches the protocol as an error.

Every request is answered: bad parameters (a negative line, no parameters)
with InvalidParams, a document the editor has not opened with InvalidParams
too (nothing is read from disk), and any request after shutdown with
InvalidRequest.

Settings: the nearest pyproject.toml of the document, with the editor's
``zorbel.style`` and ``zorbel.fences`` (initialization options, or later
``workspace/didChangeConfiguration``) on top.

Documents are synchronised whole (every change sends the full text), so the
text aligned is always exactly the editor's.
"""
from __future__ import annotations

import logging
import os
import sys
from typing import Any, Dict, List, NamedTuple, Optional, Sequence, Tuple
from urllib.parse import unquote

from lsprotocol import types
from pygls.exceptions import (
    JsonRpcException,
    JsonRpcInvalidParams,
    JsonRpcInvalidRequest,
)
from pygls.lsp.server import LanguageServer
from pygls.protocol import LanguageServerProtocol
from pygls.uris import to_fs_path
from pygls.workspace import TextDocument

from zorbel import __version__
from zorbel.editor import EditorSettings, FormatFailure, align_document, parse_editor_settings
from zorbel.text_edits import LineEdit, line_edits, split_lines

NAME = "zorbel"


class _BadRequest(NamedTuple):
    """A request whose parameters could not be read, kept to be answered."""

    id: Any
    method: str
    error: JsonRpcException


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


class ZorbelServer(LanguageServer):
    def __init__(self) -> None:
        super().__init__(
            NAME,
            __version__,
            text_document_sync_kind=types.TextDocumentSyncKind.Full,
            protocol_cls=ZorbelProtocol,
        )
        self.editor_settings = EditorSettings()
        self.shut_down = False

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
            folder=_workspace_folder(server),
        )
        return _text_edits(document, text, line_edits(text, result))
    except FormatFailure as exc:
        server.tell(f"zorbel: {exc}")
    except Exception as exc:
        server.tell(f"zorbel: cannot align {uri}: {type(exc).__name__}: {exc}")
    return []


def build_server() -> ZorbelServer:
    server = ZorbelServer()

    @server.feature(types.INITIALIZE)
    def initialize(ls: ZorbelServer, params: types.InitializeParams) -> None:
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

    return server


def main(argv: Sequence[str] = ()) -> int:
    """Serve over standard input and output until the editor says exit."""
    if argv and argv[0] in ("-h", "--help"):
        sys.stdout.write(
            "usage: zorbel server [--stdio]\n\n"
            "Serve the Language Server Protocol over standard input and output:\n"
            "document formatting and range formatting with zorbel.\n"
        )
        return 0
    argv = [arg for arg in argv if arg != "--stdio"]  # stdio is the only transport
    if argv:
        sys.stderr.write(f"zorbel server: unexpected argument {argv[0]!r}\n")
        return 2
    if sys.stdin is None or sys.stdout is None:
        sys.stderr.write("zorbel server: standard input and output must be open\n")
        return 2
    server = build_server()
    server.start_io()
    # As the protocol asks: 0 after a shutdown request, 1 for an exit without one.
    return 0 if server.shut_down else 1
