"""The start of `zorbel server`: `initialize` answered before the protocol
library is loaded.

Loading pygls and lsprotocol takes a quarter of a second or more, and an
editor that formats on opening a file waits for the answer to `initialize`
(Neovim 0.7 gives up after one second).  So the first message is read here,
with nothing but `json`, and answered with the capabilities that the server
of `zorbel.server` computes for the same client; only then is that server
loaded.  It is handed the first message again, so it sets itself up exactly
as if it had read it, and its own answer to it is not sent a second time.

A first message that is not `initialize` (which a client must not send)
goes to that server untouched.
"""
from __future__ import annotations

import io
import json
import sys
from typing import Any, BinaryIO, Dict, Optional, Tuple

ENCODINGS = ("utf-8", "utf-16", "utf-32")  # those the server's documents handle


def read_message(stream: BinaryIO) -> Tuple[bytes, Optional[Dict[str, Any]]]:
    """One message from `stream`: its bytes as read (header and body) and its
    body, or None for a body that is not a JSON object (or end of input)."""
    raw = b""
    length = None
    while True:
        line = stream.readline()
        raw += line
        if not line:
            return raw, None
        if not line.strip():
            break
        name, _, value = line.decode("ascii", "replace").partition(":")
        if name.strip().lower() == "content-length":
            try:
                length = int(value)
            except ValueError:
                return raw, None
    if length is None:
        return raw, None
    body = stream.read(length)
    raw += body
    try:
        message = json.loads(body.decode("utf-8"))
    except ValueError:
        return raw, None
    return raw, message if isinstance(message, dict) else None


def _get(value: Any, *path: str) -> Any:
    for name in path:
        value = value.get(name) if isinstance(value, dict) else None
    return value


def capabilities(client: Any) -> Dict[str, Any]:
    """The server's capabilities for a client's, as the server of
    `zorbel.server` computes them (a test compares the two)."""
    encoding = "utf-16"
    offered = _get(client, "general", "positionEncodings")
    if isinstance(offered, list):
        encoding = next((kind for kind in offered if kind in ENCODINGS), encoding)
    sync: Dict[str, Any] = {"openClose": True, "change": 2}  # incremental
    for key in ("willSave", "willSaveWaitUntil"):
        if _get(client, "textDocument", "synchronization", key) is not None:
            sync[key] = False  # offered by the client, not used
    sync["save"] = False
    return {
        "positionEncoding": encoding,
        "textDocumentSync": sync,
        "documentFormattingProvider": True,
        "documentRangeFormattingProvider": True,
        "executeCommandProvider": {"commands": []},
        "inlayHintProvider": {"resolveProvider": False},
        "workspace": {
            "workspaceFolders": {"supported": True, "changeNotifications": True},
            "fileOperations": {},
        },
    }


def initialize_result(params: Any) -> Dict[str, Any]:
    import zorbel

    return {
        "capabilities": capabilities(_get(params, "capabilities")),
        "serverInfo": {"name": "zorbel", "version": zorbel.__version__},
    }


def _send(stream: BinaryIO, message: Dict[str, Any]) -> None:
    body = json.dumps(message, separators=(",", ":")).encode("utf-8")
    stream.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    stream.flush()


class _Replayed(io.RawIOBase):
    """The first message again, then the rest of standard input."""

    def __init__(self, first: bytes, rest: BinaryIO) -> None:
        super().__init__()
        self._first = io.BytesIO(first)
        self._rest = rest

    def readable(self) -> bool:
        return True

    def readline(self, size: Optional[int] = -1) -> bytes:
        line = self._first.readline()
        return line if line else self._rest.readline()

    def read(self, size: Optional[int] = -1) -> bytes:
        data = self._first.read(size)
        if size is None or size < 0:
            return data + self._rest.read()
        return data + (self._rest.read(size - len(data)) if len(data) < size else b"")


class _SkipAnswer:
    """Standard output, less the answer to the request with id `answered`."""

    def __init__(self, stream: BinaryIO, answered: Any) -> None:
        self._stream = stream
        self._answered = answered

    def write(self, data: bytes) -> int:
        if self._answered is not None:
            _, _, body = data.partition(b"\r\n\r\n")
            try:
                message = json.loads(body)
            except ValueError:
                message = None
            if (isinstance(message, dict) and "method" not in message
                    and message.get("id") == self._answered):
                self._answered = None
                return len(data)
        written = self._stream.write(data)
        self._stream.flush()
        return written

    def flush(self) -> None:
        self._stream.flush()

    def close(self) -> None:
        self._stream.close()


def serve(stdin: BinaryIO, stdout: BinaryIO) -> bool:
    """Serve until the editor says exit; True when a shutdown came first."""
    first, message = read_message(stdin)
    answered = None
    if message is not None and message.get("method") == "initialize" and "id" in message:
        answered = message["id"]
        _send(stdout, {"jsonrpc": "2.0", "id": answered,
                       "result": initialize_result(message.get("params"))})
    from zorbel.server import build_server

    server = build_server()
    server.start_io(_Replayed(first, stdin), _SkipAnswer(stdout, answered))  # type: ignore[arg-type]
    return server.shut_down


def main(argv: Any = ()) -> int:
    """Serve over standard input and output until the editor says exit."""
    argv = list(argv)
    if argv and argv[0] in ("-h", "--help"):
        sys.stdout.write(
            "usage: zorbel server [--stdio]\n\n"
            "Serve the Language Server Protocol over standard input and output:\n"
            "document formatting, range formatting and inlay hints with zorbel.\n"
        )
        return 0
    argv = [arg for arg in argv if arg != "--stdio"]  # stdio is the only transport
    if argv:
        sys.stderr.write(f"zorbel server: unexpected argument {argv[0]!r}\n")
        return 2
    if sys.stdin is None or sys.stdout is None:
        sys.stderr.write("zorbel server: standard input and output must be open\n")
        return 2
    # As the protocol asks: 0 after a shutdown request, 1 for an exit without one.
    return 0 if serve(sys.stdin.buffer, sys.stdout.buffer) else 1
