"""Reading and writing source files as they were.

A file is decoded with the encoding its byte order mark or coding cookie
declares (UTF-8 otherwise); its line endings stay in the text, each line's
own, as the aligner keeps them.  Writing encodes the text back and replaces
the file atomically: the new bytes go to a temporary file in the same
folder, which is then renamed over the original.
"""
from __future__ import annotations

import os
import re
import tempfile
import tokenize
from dataclasses import dataclass
from typing import Callable


class SourceError(Exception):
    """A file that cannot be read or decoded; the message says why."""


@dataclass(frozen=True)
class DecodedSource:
    text: str  # with the file's own line endings
    encoding: str  # as understood by codecs; "utf-8-sig" keeps a BOM


# One line of source and its ending, as Python splits it: CR LF, CR or LF.
_LINE_BYTES = re.compile(rb"[^\r\n]*(?:\r\n|\r|\n)?")


def _python_readline(data: bytes) -> Callable[[], bytes]:
    """A readline over `data` that ends lines where Python does, so that a
    coding cookie on the first line of a CR-only file is found, as Python
    finds it."""
    pos = 0

    def readline() -> bytes:
        nonlocal pos
        match = _LINE_BYTES.match(data, pos)
        assert match is not None  # the pattern also matches the empty rest
        pos = match.end()
        return match.group()

    return readline


def decode_source(data: bytes) -> DecodedSource:
    """Decode the bytes of a Python source file.

    Raises SourceError when the coding cookie names an unknown encoding, when
    the cookie and a byte order mark disagree, or when the bytes are not valid
    in the declared encoding.
    """
    try:
        encoding, _ = tokenize.detect_encoding(_python_readline(data))
    except SyntaxError as exc:
        raise SourceError(f"cannot decode: {exc.msg}") from exc
    try:
        text = data.decode(encoding)
    except UnicodeDecodeError as exc:
        line = data.count(b"\n", 0, exc.start) + 1
        raise SourceError(
            f"cannot decode byte 0x{data[exc.start]:02x} on line {line} as {encoding}"
        ) from exc
    except LookupError as exc:  # pragma: no cover - detect_encoding checks this
        raise SourceError(f"unknown encoding {encoding}") from exc
    return DecodedSource(text=text, encoding=encoding)


def encode_source(text: str, like: DecodedSource) -> bytes:
    """Encode text with the encoding of `like`."""
    try:
        return text.encode(like.encoding)
    except UnicodeEncodeError as exc:
        raise SourceError(
            f"the result cannot be encoded as {like.encoding}: {exc.reason}"
        ) from exc


def read_file(path: str) -> bytes:
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except OSError as exc:
        raise SourceError(f"cannot read: {exc.strerror or exc}") from exc


def write_file_atomically(path: str, data: bytes) -> None:
    """Replace `path` by `data` so that a reader sees either all or nothing.

    The temporary file takes the permission bits of the file it replaces.
    A symbolic link stays a link: the file it points to is replaced.
    """
    path = os.path.realpath(path)
    folder = os.path.dirname(os.path.abspath(path))
    try:
        mode = os.stat(path).st_mode & 0o7777
    except OSError:
        mode = None
    try:
        fd, temp_path = tempfile.mkstemp(
            dir=folder, prefix="." + os.path.basename(path) + ".", suffix=".tmp"
        )
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
            handle.flush()
            os.fsync(handle.fileno())
        if mode is not None:
            os.chmod(temp_path, mode)
        os.replace(temp_path, path)
    except OSError as exc:
        try:
            os.unlink(temp_path)
        except OSError:
            pass
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
