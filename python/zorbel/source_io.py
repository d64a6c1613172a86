"""Reading and writing source files as they were.

A file is decoded with the encoding its byte order mark or coding cookie
declares (UTF-8 otherwise) and its line endings are noted, so that the text
handed to the aligner uses line feeds only.  Writing reverses both steps and
replaces the file atomically: the new bytes go to a temporary file in the same
folder, which is then renamed over the original.
"""
from __future__ import annotations

import io
import os
import stat
import tempfile
import tokenize
from dataclasses import dataclass


class SourceError(Exception):
    """A file that cannot be read or decoded; the message says why."""


@dataclass(frozen=True)
class DecodedSource:
    text: str  # line feeds only
    encoding: str  # as understood by codecs; "utf-8-sig" keeps a BOM
    newline: str  # "\n" or "\r\n"


def detect_newline(text: str) -> str:
    """The line ending of the first line, like Black: CR LF or LF."""
    first_end = text.find("\n")
    if first_end > 0 and text[first_end - 1] == "\r":
        return "\r\n"
    return "\n"


def decode_source(data: bytes) -> DecodedSource:
    """Decode the bytes of a Python source file.

    Raises SourceError when the coding cookie names an unknown encoding, when
    the cookie and a byte order mark disagree, or when the bytes are not valid
    in the declared encoding.
    """
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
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
    newline = detect_newline(text)
    if newline == "\r\n":
        text = text.replace("\r\n", "\n")
    return DecodedSource(text=text, encoding=encoding, newline=newline)


def encode_source(text: str, like: DecodedSource) -> bytes:
    """Encode LF-only text with the encoding and line ending of `like`."""
    if like.newline != "\n":
        text = text.replace("\n", like.newline)
    try:
        return text.encode(like.encoding)
    except UnicodeEncodeError as exc:
        raise SourceError(
            f"the result cannot be encoded as {like.encoding}: {exc.reason}"
        ) from exc


def read_file(path: str) -> bytes:
    """The bytes of a regular file; FIFOs, devices and folders are refused.

    The file is opened without blocking, so that a FIFO without a writer
    is refused rather than waited for.
    """
    try:
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0)
                     | getattr(os, "O_CLOEXEC", 0))
    except OSError as exc:
        raise SourceError(f"cannot read: {exc.strerror or exc}") from exc
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise SourceError("not a regular file")
        with os.fdopen(fd, "rb") as handle:
            fd = -1
            return handle.read()
    except OSError as exc:
        raise SourceError(f"cannot read: {exc.strerror or exc}") from exc
    finally:
        if fd >= 0:
            os.close(fd)


def temporary_prefix(path: str, pid: int) -> str:
    """The name prefix of the temporary files process `pid` makes to replace `path`."""
    return f".{os.path.basename(path)}.{pid}."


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
            dir=folder, prefix=temporary_prefix(path, os.getpid()), suffix=".tmp"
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
    except BaseException as exc:  # an interruption too leaves no temporary file
        try:
            os.unlink(temp_path)
        except OSError:
            pass
        if isinstance(exc, OSError):
            raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
        raise
