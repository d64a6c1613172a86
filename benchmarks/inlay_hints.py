"""How long `zorbel server` takes to answer `textDocument/inlayHint` for a
5,000-line document: a screenful (60 lines around its middle hint) and the whole
document, over JSON-RPC as an editor asks, and the hint computation alone.

The document is the standard library's argparse.py after Black, repeated
to 5,000 lines.  Medians of 20 requests.

    python benchmarks/inlay_hints.py
"""
from __future__ import annotations

import json
import os
import statistics
import subprocess
import sys
import sysconfig
import tempfile
import time
from pathlib import Path

BIN = Path(sys.executable).parent
LINES = 5000
REPEATS = 20


class Client:
    def __init__(self) -> None:
        env = dict(os.environ)
        env.pop("PYTHONPATH", None)
        self.process = subprocess.Popen([str(BIN / "zorbel"), "server"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=env)
        self.next_id = 0

    def send(self, message: dict) -> None:
        body = json.dumps({"jsonrpc": "2.0", **message}).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self) -> dict:
        length = 0
        while True:
            line = self.process.stdout.readline()
            if not line.strip():
                break
            name, _, value = line.decode("ascii").partition(":")
            if name.lower() == "content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def call(self, method: str, params: dict) -> object:
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == self.next_id and "method" not in message:
                return message.get("result")


def document() -> str:
    import black

    source = (Path(sysconfig.get_paths()["stdlib"]) / "argparse.py").read_text()
    lines = black.format_str(source, mode=black.Mode()).splitlines(True)
    return "".join((lines * (LINES // len(lines) + 1))[:LINES])


def median_ms(action) -> float:
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def main() -> None:
    from zorbel.hints import inlay_hints
    from zorbel.mode import Mode

    text = document()
    middle = inlay_hints(text, Mode(), 0, LINES)
    middle_line = middle[len(middle) // 2].line if middle else LINES // 2
    ranges = {"60 lines": (middle_line - 30, middle_line + 30), "whole document": (0, LINES)}
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "long.py"
        path.write_text(text)
        client = Client()
        client.call("initialize", {"processId": None, "rootUri": path.parent.as_uri(),
                                   "capabilities": {"textDocument": {"inlayHint": {}}}})
        client.send({"method": "initialized", "params": {}})
        uri = path.as_uri()
        client.send({"method": "textDocument/didOpen", "params": {"textDocument": {
            "uri": uri, "languageId": "python", "version": 1, "text": text}}})
        for name, (first, last) in ranges.items():
            params = {"textDocument": {"uri": uri}, "range": {
                "start": {"line": first, "character": 0}, "end": {"line": last, "character": 0}}}
            count = len(client.call("textDocument/inlayHint", params) or [])
            served = median_ms(lambda: client.call("textDocument/inlayHint", params))
            computed = median_ms(lambda: inlay_hints(text, Mode(), first, last))
            print(f"{LINES}-line document, {name:15}: {served:6.1f} ms over JSON-RPC, "
                  f"{computed:6.1f} ms computing ({count} hints)")
        client.call("shutdown", {})
        client.send({"method": "exit"})
        client.process.wait()
    print(f"load average: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
