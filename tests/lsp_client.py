"""A small Language Server Protocol client: `zorbel server` in a subprocess,
spoken to with real JSON-RPC messages over its standard input and output."""
from __future__ import annotations

import json
import os
import queue
import re
import subprocess
import sys
import threading
from pathlib import Path
from typing import Any, Dict, List, Optional

BIN = Path(sys.executable).parent
TIMEOUT = 60


def file_uri(path: os.PathLike) -> str:
    return Path(path).resolve().as_uri()


class ServerError(AssertionError):
    pass


class LspClient:
    def __init__(self, cwd: os.PathLike, command: Optional[List[str]] = None) -> None:
        env = dict(os.environ)
        env.pop("PYTHONPATH", None)
        self.process = subprocess.Popen(
            command or [str(BIN / "zorbel"), "server"],
            cwd=str(cwd),
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
        )
        self._next_id = 0
        self._incoming: "queue.Queue[Optional[Dict[str, Any]]]" = queue.Queue()
        self.notifications: List[Dict[str, Any]] = []
        self.server_requests: List[Dict[str, Any]] = []
        self.stderr = b""
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._drain_stderr, daemon=True).start()

    # -- wire format ---------------------------------------------------------
    def send(self, message: Dict[str, Any]) -> None:
        body = json.dumps({"jsonrpc": "2.0", **message}).encode("utf-8")
        assert self.process.stdin is not None
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def _read(self) -> None:
        stream = self.process.stdout
        assert stream is not None
        try:
            while True:
                length = None
                while True:
                    header = stream.readline()
                    if not header:
                        return
                    header = header.strip()
                    if not header:
                        break
                    name, _, value = header.decode("ascii").partition(":")
                    if name.lower() == "content-length":
                        length = int(value)
                assert length is not None, "a message without Content-Length"
                self._incoming.put(json.loads(stream.read(length).decode("utf-8")))
        finally:
            self._incoming.put(None)

    def _drain_stderr(self) -> None:
        assert self.process.stderr is not None
        for chunk in iter(lambda: self.process.stderr.read(4096), b""):
            self.stderr += chunk

    # -- messages ------------------------------------------------------------
    def notify(self, method: str, params: Any = None) -> None:
        self.send({"method": method, "params": params})

    def request(self, method: str, params: Any = None) -> Dict[str, Any]:
        """Send a request; return its whole response (with "result" or "error").

        Notifications that arrive meanwhile are kept in `notifications`;
        requests from the server are answered with a null result."""
        self._next_id += 1
        my_id = self._next_id
        self.send({"id": my_id, "method": method, "params": params})
        while True:
            try:
                message = self._incoming.get(timeout=TIMEOUT)
            except queue.Empty:
                raise ServerError(f"no answer to {method} in {TIMEOUT} s") from None
            if message is None:
                raise ServerError(
                    f"the server closed its output before answering {method}; "
                    f"stderr: {self.stderr.decode(errors='replace')}"
                )
            if "method" in message and "id" in message:
                self.server_requests.append(message)
                self.send({"id": message["id"], "result": None})
            elif "method" in message:
                self.notifications.append(message)
            elif message.get("id") == my_id:
                return message

    def call(self, method: str, params: Any = None) -> Any:
        """A request that must succeed; returns its result."""
        response = self.request(method, params)
        if "error" in response:
            raise ServerError(f"{method} failed: {response['error']}")
        return response["result"]

    def messages(self) -> List[str]:
        """The texts of the window/showMessage notifications so far."""
        return [n["params"]["message"] for n in self.notifications
                if n["method"] == "window/showMessage"]

    # -- the usual steps -----------------------------------------------------
    def initialize(
        self, root: os.PathLike, options: Any = None, capabilities: Any = None
    ) -> Dict[str, Any]:
        result = self.call(
            "initialize",
            {
                "processId": os.getpid(),
                "rootUri": file_uri(root),
                "capabilities": capabilities or {},
                "initializationOptions": options,
            },
        )
        self.notify("initialized", {})
        return result

    def open(self, path: os.PathLike, text: str, version: int = 1) -> str:
        uri = file_uri(path)
        self.notify(
            "textDocument/didOpen",
            {"textDocument": {"uri": uri, "languageId": "python", "version": version,
                              "text": text}},
        )
        return uri

    def change(self, uri: str, text: str, version: int) -> None:
        self.notify(
            "textDocument/didChange",
            {"textDocument": {"uri": uri, "version": version},
             "contentChanges": [{"text": text}]},
        )

    def format(self, uri: str) -> Optional[List[Dict[str, Any]]]:
        return self.call(
            "textDocument/formatting",
            {"textDocument": {"uri": uri}, "options": {"tabSize": 4, "insertSpaces": True}},
        )

    def format_range(self, uri: str, start: tuple, end: tuple) -> Optional[List[Dict[str, Any]]]:
        return self.call(
            "textDocument/rangeFormatting",
            {
                "textDocument": {"uri": uri},
                "range": {"start": {"line": start[0], "character": start[1]},
                          "end": {"line": end[0], "character": end[1]}},
                "options": {"tabSize": 4, "insertSpaces": True},
            },
        )

    def inlay_hints(self, uri: str, start: tuple, end: tuple) -> Optional[List[Dict[str, Any]]]:
        """The hints of a range, given as (line, character) pairs."""
        return self.call("textDocument/inlayHint", {
            "textDocument": {"uri": uri},
            "range": {"start": {"line": start[0], "character": start[1]},
                      "end": {"line": end[0], "character": end[1]}},
        })

    def close(self) -> int:
        """shutdown, exit; the server's exit code."""
        try:
            if self.process.poll() is None:
                self.call("shutdown")
                self.notify("exit")
            return self.process.wait(timeout=TIMEOUT)
        finally:
            self.kill()

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()  # type: ignore[union-attr]
            except (OSError, ValueError):
                pass


def apply_edits(text: str, edits: Optional[List[Dict[str, Any]]]) -> str:
    """Apply LSP text edits (UTF-16 positions) to `text`, as an editor does."""
    if not edits:
        return text
    lines = editor_lines(text)
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line))

    def offset(position: Dict[str, int]) -> int:
        row, column = position["line"], position["character"]
        if row >= len(lines):
            return len(text)
        line = lines[row]
        units = 0
        for index, char in enumerate(line):
            if units >= column or char in "\r\n":
                return starts[row] + index
            units += 2 if ord(char) > 0xFFFF else 1
        return starts[row] + len(line)

    spans = sorted(((offset(e["range"]["start"]), offset(e["range"]["end"]), e["newText"])
                    for e in edits), reverse=True)
    for (start, end, _), later in zip(spans[1:], spans):
        assert end <= later[0], "overlapping edits"
    for start, end, new in spans:
        text = text[:start] + new + text[end:]
    return text


def editor_lines(text: str) -> List[str]:
    """Lines as an editor counts them: ended by CR LF, CR or LF only."""
    return re.findall(r"[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+\Z", text)
