"""Reading and writing source files as they were.

A file is decoded with the encoding its byte order mark or coding cookie
declares (UTF-8 otherwise); its line endings stay in the text, each line's
own, as the aligner keeps them.  Writing encodes the text back and replaces
the file atomically: the new bytes go to a temporary file in the same
folder, which gets the original's mode, owner, group and extended attributes
(its ACLs among them) and then takes its place; nothing is written when the
file changed after it was read.
"""
from __future__ import annotations

import contextlib
import errno
import os
import re
import signal
import stat
import tokenize
from dataclasses import dataclass
from typing import Callable, Iterator, Optional, Tuple

from zorbel.file_exchange import exchange


class SourceError(Exception):
    """A file that cannot be read or decoded; the message says why."""


_CHANGED = "the file changed while it was being aligned; nothing written"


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
    except UnicodeError as exc:  # a codec that fails in its own way, such as "undefined"
        reason = exc.__cause__ or exc
        raise SourceError(f"cannot decode as {encoding}: {reason}") from exc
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
    except UnicodeError as exc:
        raise SourceError(f"the result cannot be encoded as {like.encoding}: {exc}") from exc


@dataclass(frozen=True)
class FileStamp:
    """What identifies the file that was read: where it lives, its size and
    its modification time."""

    device: int
    inode: int
    size: int
    mtime_ns: int

    @staticmethod
    def of(info: os.stat_result) -> "FileStamp":
        return FileStamp(info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns)


def read_file(path: str) -> Tuple[bytes, FileStamp]:
    """The bytes of a regular file and the stamp of the file they were read
    from; FIFOs, devices and folders are refused.

    The file is opened without blocking, so that a FIFO without a writer
    is refused rather than waited for.
    """
    try:
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0)
                     | getattr(os, "O_CLOEXEC", 0))
    except OSError as exc:
        raise SourceError(f"cannot read: {exc.strerror or exc}") from exc
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            raise SourceError("not a regular file")
        with os.fdopen(fd, "rb") as handle:
            fd = -1
            data = handle.read()
            return data, FileStamp.of(os.fstat(handle.fileno()))
    except OSError as exc:
        raise SourceError(f"cannot read: {exc.strerror or exc}") from exc
    finally:
        if fd >= 0:
            os.close(fd)


# Bytes of a file's name kept in the name of its temporary file, which must
# fit in 255 bytes with the process id and mkstemp's random part and suffix.
_NAME_BYTES_KEPT = 200


def temporary_prefix(path: str, pid: int) -> str:
    """The name prefix of the temporary files process `pid` makes to replace `path`."""
    name = os.fsdecode(os.fsencode(os.path.basename(path))[:_NAME_BYTES_KEPT])
    return f".{name}.{pid}."


class _InPlace(Exception):
    """The file cannot be replaced by a new one as it was; says why."""


def _check_unchanged(path: str, read: Optional[Tuple[bytes, FileStamp]]) -> os.stat_result:
    """Raise SourceError unless `path` is still the file that was read.

    The stamp catches an appended line, a truncation and a file replaced by
    another; the content catches a same-size edit within one tick of the
    file system's clock.
    """
    try:
        info = os.stat(path)
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
    if read is None:
        return info
    data, stamp = read
    unchanged = FileStamp.of(info) == stamp
    if unchanged:
        try:
            with open(path, "rb") as handle:
                unchanged = handle.read() == data
        except OSError:
            unchanged = False
    if not unchanged:
        raise SourceError(_CHANGED)
    return info


def _not_writable_reason(path: str) -> str:
    """Why `path` cannot be written: its file system may be mounted read-only,
    which stops root too."""
    try:
        if os.statvfs(path).f_flag & getattr(os, "ST_RDONLY", 1):
            return "read-only file system"
    except (OSError, AttributeError):  # no statvfs here
        pass
    return "the file is not writable for this user"


def write_file(path: str, data: bytes, read: Optional[Tuple[bytes, FileStamp]] = None) -> str:
    """Replace the file at `path` by `data`; returns a note, empty unless the
    file was written in place.

    `read` is what was read from the file and its stamp: when the file has
    changed since, nothing is written (SourceError). A file the user could
    not write is refused (SourceError), as it would be by an editor. Else
    the file is replaced atomically (a temporary file in the same folder,
    swapped with it) by a new file with the old one's mode, owner, group and
    extended attributes, so that a reader sees either all or nothing. It is
    written in place when that cannot be done as it was: a file with other
    hard links (which would keep the old text), a file whose owner or group
    or an extended attribute a new file cannot be given, and a writable file
    in a folder where no new file can be made.
    A symbolic link stays a link: the file it points to is written.
    """
    path = os.path.realpath(path)
    info = _check_unchanged(path, read)
    if not os.access(path, os.W_OK):
        raise SourceError(f"{_not_writable_reason(path)}; nothing written")
    try:
        if info.st_nlink > 1:
            raise _InPlace(f"it has {info.st_nlink} hard links")
        _replace(path, data, info, read)
        return ""
    except _InPlace as reason:
        _write_in_place(path, data, read)
        return f"written in place: {reason}"


def _replace(
    path: str, data: bytes, info: os.stat_result, read: Optional[Tuple[bytes, FileStamp]]
) -> None:
    import tempfile  # only when a file is written

    folder = os.path.dirname(path)
    try:
        fd, temp_path = tempfile.mkstemp(
            dir=folder, prefix=temporary_prefix(path, os.getpid()), suffix=".tmp"
        )
    except PermissionError:
        raise _InPlace("its folder is not writable") from None
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
            handle.flush()
            os.fsync(handle.fileno())
            made = os.fstat(handle.fileno())
        if (made.st_uid, made.st_gid) != (info.st_uid, info.st_gid):
            try:
                os.chown(temp_path, info.st_uid, info.st_gid)
            except PermissionError:
                raise _InPlace("a new file cannot be given its owner and group") from None
        # After chown, which may clear the set-user-ID and set-group-ID bits.
        os.chmod(temp_path, stat.S_IMODE(info.st_mode))
        # After chmod, which would change an access ACL's mask.
        _copy_extended_attributes(path, temp_path)
        _check_unchanged(path, read)
        if read is None:
            os.replace(temp_path, path)
        else:
            _swap_in(path, temp_path, read, made.st_ino)
    except _NewerKeptThere:
        raise
    except BaseException as exc:  # an interruption too leaves no temporary file
        try:
            os.unlink(temp_path)
        except OSError:
            pass
        if isinstance(exc, OSError):
            raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
        raise


def _copy_extended_attributes(source: str, target: str) -> None:
    """Give `target` exactly the extended attributes of `source`, the POSIX
    ACLs among them; raises _InPlace when that cannot be done.

    An attribute `target` has and `source` has not (an ACL inherited from
    the folder's default ACL) is removed, so that the new file never allows
    more than the old one did.
    """
    if not hasattr(os, "listxattr"):  # pragma: no cover - not Linux
        return
    try:
        names = os.listxattr(source)
    except OSError as exc:
        if exc.errno in (errno.ENOTSUP, errno.EOPNOTSUPP, errno.ENOSYS):
            return  # a file system without extended attributes
        raise _InPlace("its extended attributes cannot be read") from None
    try:
        extra = [name for name in os.listxattr(target) if name not in names]
    except OSError:
        extra = []
    for name in extra:
        try:
            os.removexattr(target, name)
        except OSError:
            raise _InPlace(f"a new file cannot be made without the attribute {name}") from None
    for name in names:
        try:
            os.setxattr(target, name, os.getxattr(source, name))
        except OSError:
            raise _InPlace(f"its extended attribute {name} cannot be copied") from None



def _is_as_read(path: str, read: Tuple[bytes, FileStamp]) -> bool:
    try:
        with open(path, "rb") as handle:
            same_file = FileStamp.of(os.fstat(handle.fileno())) == read[1]
            return same_file and handle.read() == read[0]
    except OSError:
        return False


def _swap_in(path: str, temp_path: str, read: Tuple[bytes, FileStamp], ours: int) -> None:
    """Put the file at `temp_path` (inode `ours`) in the place of `path`,
    unless `path` is no longer the file that was read.

    Where the two names can be swapped atomically, they are, and the file
    that comes out under `temp_path` is compared with what was read: a save
    made since (an editor renaming its new file over `path`) comes out
    different and is swapped back, so no save is ever replaced by older
    text.  Elsewhere the file is checked just before it is renamed over,
    which leaves a short window.  When SourceError is raised, the caller
    removes the temporary name.
    """
    with _stops_held():
        if not exchange(temp_path, path):
            os.replace(temp_path, path)
            return
        if _is_as_read(temp_path, read):
            os.unlink(temp_path)  # the old file
            return
        # A newer save was swapped out: put it back.  Should another save
        # have landed on the aligned file meanwhile, that one is newer
        # still, and it goes back in its place.
        try:
            exchange(temp_path, path)
            returned = os.stat(temp_path).st_ino
            if returned != ours:
                exchange(temp_path, path)
        except OSError as exc:
            raise _NewerKeptThere(
                f"the file changed while it was being aligned, and the newer file could "
                f"not be put back ({exc.strerror or exc}): it is {temp_path}"
            ) from exc
    raise SourceError(_CHANGED)


class _NewerKeptThere(SourceError):
    """A save swapped out could not be swapped back: its file must stay."""


def _write_all(fd: int, data: bytes, offset: int) -> None:
    view = memoryview(data)
    while view:
        written = os.pwrite(fd, view, offset)
        view = view[written:]
        offset += written


@contextlib.contextmanager
def _stops_held() -> Iterator[None]:
    """SIGINT and SIGTERM wait until the block is done."""
    stops = {signal.SIGINT, signal.SIGTERM}
    try:
        previous = signal.pthread_sigmask(signal.SIG_BLOCK, stops)
    except (AttributeError, OSError, ValueError):  # no signal masks here
        previous = None
    try:
        yield
    finally:
        if previous is not None:
            signal.pthread_sigmask(signal.SIG_SETMASK, previous)


def _write_in_place(path: str, data: bytes, read: Optional[Tuple[bytes, FileStamp]]) -> None:
    """Overwrite the file; a full disk leaves its old bytes as they were.

    The bytes that go past the old end are written first: when there is no
    room for them, the file is cut back to its old size before any old byte
    is overwritten.  A stop (Ctrl-C, SIGTERM) waits until the file is
    written, so that it is never left half old and half new.
    """
    try:
        with _stops_held(), open(path, "r+b", buffering=0) as handle:
            fd = handle.fileno()
            info = os.fstat(fd)
            if read is not None and FileStamp.of(info) != read[1]:
                raise SourceError(_CHANGED)
            size = info.st_size
            if len(data) > size:
                try:
                    _write_all(fd, data[size:], size)
                except OSError:
                    os.ftruncate(fd, size)
                    raise
            _write_all(fd, data[:size], 0)
            os.ftruncate(fd, len(data))
            os.fsync(fd)
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
