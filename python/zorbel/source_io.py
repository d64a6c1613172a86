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

import errno
import os
import re
import signal
import stat

from zorbel.file_exchange import exchange
from zorbel.records import FrozenRecord

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Callable, Optional, Sequence, Tuple


class SourceError(Exception):
    """A file that cannot be read or decoded; the message says why."""


_CHANGED = "the file changed while it was being aligned; nothing written"


class DecodedSource(FrozenRecord):
    FIELDS = ("text", "encoding")
    text: str  # with the file's own line endings
    encoding: str  # as understood by codecs; "utf-8-sig" keeps a BOM

    def __init__(self, text: str, encoding: str) -> None:
        self._set(text=text, encoding=encoding)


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
    if not data.startswith(b"\xef\xbb\xbf"):
        # Without a byte order mark, and without "coding" on the first two
        # lines (where a cookie would be), Python reads UTF-8; bytes that
        # are not are left to the full reading below, for its messages.
        first = _LINE_BYTES.match(data)
        assert first is not None  # the pattern also matches the empty rest
        second = _LINE_BYTES.match(data, first.end())
        assert second is not None
        if b"coding" not in data[:second.end()]:
            try:
                return DecodedSource(text=data.decode("utf-8"), encoding="utf-8")
            except UnicodeDecodeError:
                pass
    import tokenize  # only for a cookie, a byte order mark or bytes that are not UTF-8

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


class FileStamp(FrozenRecord):
    """What identifies the file that was read: where it lives, its size and
    its modification time."""

    FIELDS = ("device", "inode", "size", "mtime_ns")
    device: int
    inode: int
    size: int
    mtime_ns: int

    def __init__(self, device: int, inode: int, size: int, mtime_ns: int) -> None:
        self._set(device=device, inode=inode, size=size, mtime_ns=mtime_ns)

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
    """Raise SourceError unless `path` is still the file that was read, by
    its stamp: an appended line, a truncation and a file replaced by another
    change it.  A same-size edit within one tick of the file system's clock
    keeps it: the content is compared where the file is put in place
    (_swap_in), which decides.
    """
    try:
        info = os.stat(path)
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
    if read is not None and FileStamp.of(info) != read[1]:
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


class PendingWrite:
    """A file's new bytes, ready to be put in place by `commit`: in a
    temporary file beside it (`temp_path`), with the old file's mode, owner,
    group and extended attributes, or (`in_place`, with `note` saying why)
    to be written over the old bytes.

    Made where the file was aligned (a worker process, say), put in place
    by the one process that commits a run's writes, in batches: the
    temporary files of a batch are flushed to disk together (`flush`), each
    then takes its file's place, and each folder is flushed once (`commit_all`).
    """

    def __init__(self, path: str, data: bytes, read: Optional[Tuple[bytes, FileStamp]],
                 temp_path: Optional[str] = None, inode: int = -1, note: str = "") -> None:
        self.path = path  # the real path (symbolic links followed)
        self.read = read
        self.temp_path = temp_path
        self.inode = inode  # the temporary file's
        self.note = note
        # The new bytes, kept only for a write in place.
        self.data = data if temp_path is None else b""
        self.size = len(data)
        self.error: Optional[str] = None  # why the temporary file could not be flushed
        self.done = False  # set once the file is in place
        # The old file, swapped out under the temporary name: removed by
        # sync_folders, with the batch's others.
        self.replaced: Optional[str] = None

    @property
    def in_place(self) -> bool:
        return self.temp_path is None

    def discard(self) -> None:
        """Remove the temporary file: the file stays as it was (or, once in
        place, the old file it replaced)."""
        _remove_replaced(self)
        if self.temp_path is not None and not self.done:
            try:
                os.unlink(self.temp_path)
            except OSError:
                pass


def write_file(path: str, data: bytes, read: Optional[Tuple[bytes, FileStamp]] = None) -> str:
    """Replace the file at `path` by `data`, durably; returns a note, empty
    unless the file was written in place (see prepare_write and commit)."""
    pending = prepare_write(path, data, read)
    flush([pending])
    note = commit(pending)
    sync_folders([pending])
    return note


def prepare_write(
    path: str, data: bytes, read: Optional[Tuple[bytes, FileStamp]] = None
) -> PendingWrite:
    """Make ready to replace the file at `path` by `data`.

    `read` is what was read from the file and its stamp: when the file has
    changed since, nothing is written (SourceError, here or in `commit`). A
    file the user could not write is refused (SourceError), as it would be by
    an editor. Else the bytes go to a temporary file in the same folder, made
    with the old file's mode, owner, group and extended attributes, which
    `commit` swaps with it, so that a reader sees either all or nothing.
    The file is to be written in place when that cannot be done as it was:
    a file with other hard links (which would keep the old text), a file
    whose owner or group or an extended attribute a new file cannot be
    given, and a writable file in a folder where no new file can be made.
    A symbolic link stays a link: the file it points to is written.
    """
    path = os.path.realpath(path)
    info = _check_unchanged(path, read)
    if not os.access(path, os.W_OK):
        raise SourceError(f"{_not_writable_reason(path)}; nothing written")
    try:
        if info.st_nlink > 1:
            raise _InPlace(f"it has {info.st_nlink} hard links")
        return _temporary_copy(path, data, info, read)
    except _InPlace as reason:
        return PendingWrite(path, data, read, note=f"written in place: {reason}")


# The random part of a temporary file's name: this many hexadecimal digits.
_RANDOM_DIGITS = 12


def make_temporary(folder: str, prefix: str) -> Tuple[int, str]:
    """A new file in `folder`, made by this process alone, readable and
    writable by its owner only, as tempfile.mkstemp makes one (without
    importing tempfile and its random module): (descriptor, path)."""
    flags = (os.O_RDWR | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0)
             | getattr(os, "O_CLOEXEC", 0) | getattr(os, "O_BINARY", 0))
    for _ in range(100):
        name = f"{prefix}{os.urandom(_RANDOM_DIGITS // 2).hex()}.tmp"
        temp_path = os.path.join(folder, name)
        try:
            return os.open(temp_path, flags, 0o600), temp_path
        except FileExistsError:
            continue
    raise FileExistsError(errno.EEXIST, "no unused name for a temporary file", folder)


def _temporary_copy(
    path: str, data: bytes, info: os.stat_result, read: Optional[Tuple[bytes, FileStamp]]
) -> PendingWrite:
    """`data` in a new file beside `path`, not yet flushed; _InPlace when the
    new file cannot be made as the old one is."""
    folder = os.path.dirname(path)
    try:
        fd, temp_path = make_temporary(folder, temporary_prefix(path, os.getpid()))
    except PermissionError:
        raise _InPlace("its folder is not writable") from None
    except OSError as exc:
        raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
    try:
        try:
            _write_all(fd, data, 0)
            made = os.fstat(fd)
        finally:
            os.close(fd)
        if (made.st_uid, made.st_gid) != (info.st_uid, info.st_gid):
            try:
                os.chown(temp_path, info.st_uid, info.st_gid)
            except PermissionError:
                raise _InPlace("a new file cannot be given its owner and group") from None
        # After chown, which may clear the set-user-ID and set-group-ID bits.
        os.chmod(temp_path, stat.S_IMODE(info.st_mode))
        # After chmod, which would change an access ACL's mask.
        _copy_extended_attributes(path, temp_path)
        return PendingWrite(path, data, read, temp_path, made.st_ino)
    except BaseException as exc:  # an interruption too leaves no temporary file
        try:
            os.unlink(temp_path)
        except OSError:
            pass
        if isinstance(exc, OSError):
            raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
        raise


def _fsync_path(pending: PendingWrite) -> None:
    assert pending.temp_path is not None
    try:
        fd = os.open(pending.temp_path, os.O_RDONLY | getattr(os, "O_CLOEXEC", 0))
        try:
            os.fsync(fd)
        finally:
            os.close(fd)
    except OSError as exc:
        pending.error = f"cannot write: {exc.strerror or exc}"


# Threads that flush a batch's temporary files, or remove the old files:
# the file system does the work of all together (on ext4, one journal
# commit flushes them all), which takes about as long as for one.
_THREADS = 8


def _in_threads(work: Callable[[PendingWrite], None], items: Sequence[PendingWrite]) -> None:
    """`work` on each of `items`, in a few threads when there are several."""
    if len(items) <= 1:
        for item in items:
            work(item)
        return
    import threading  # only for a batch of files

    queue = iter(items)
    lock = threading.Lock()

    def worker() -> None:
        while True:
            with lock:
                item = next(queue, None)
            if item is None:
                return
            work(item)

    threads = [threading.Thread(target=worker, daemon=True)
               for _ in range(min(_THREADS, len(items)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def flush(pending: Sequence[PendingWrite]) -> None:
    """Flush the temporary files of `pending` to disk, in parallel; a file
    that cannot be flushed gets its `error`, and `commit` refuses it."""
    _in_threads(_fsync_path, [write for write in pending
                              if not write.in_place and not write.done])


def _remove_replaced(pending: PendingWrite) -> None:
    if pending.replaced is not None:
        try:
            os.unlink(pending.replaced)
        except OSError:
            pass
        pending.replaced = None


def commit(pending: PendingWrite) -> str:
    """Put a prepared file in place, after `flush`: its new bytes are on
    disk before it takes the old file's name, so that a crash leaves either
    the old file or the new one, never a part of one.  Returns the note
    (empty unless written in place); raises SourceError, having removed the
    temporary file, when the file changed since it was read or cannot be
    written."""
    if pending.in_place:
        _write_in_place(pending.path, pending.data, pending.read)
        pending.done = True
        return pending.note
    assert pending.temp_path is not None
    try:
        if pending.error is not None:
            raise SourceError(pending.error)
        _check_unchanged(pending.path, pending.read)
        _swap_in(pending)
        return ""
    except _NewerKeptThere:
        raise
    except BaseException as exc:  # an interruption too leaves no temporary file
        pending.discard()
        if isinstance(exc, OSError):
            raise SourceError(f"cannot write: {exc.strerror or exc}") from exc
        raise


def sync_folders(pending: Sequence[PendingWrite]) -> None:
    """Remove the old files that the files put in place replaced (in
    parallel: freeing a file's blocks can wait on the disk), then flush the
    folders of those files, each once, so that their new names are on disk
    too.  A folder that cannot be flushed (a file system that does not flush
    folders) is left to the system."""
    _in_threads(_remove_replaced, [write for write in pending if write.replaced is not None])
    folders = {os.path.dirname(write.path) for write in pending
               if write.done and not write.in_place}
    for folder in sorted(folders):
        try:
            fd = os.open(folder, os.O_RDONLY | getattr(os, "O_DIRECTORY", 0)
                         | getattr(os, "O_CLOEXEC", 0))
        except OSError:
            continue
        try:
            os.fsync(fd)
        except OSError:
            pass
        finally:
            os.close(fd)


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


def _swap_in(pending: PendingWrite) -> None:
    """Put the temporary file of `pending` in the place of its file, unless
    that is no longer the file that was read.

    Where the two names can be swapped atomically, they are, and the file
    that comes out under the temporary name is compared with what was read:
    a save made since (an editor renaming its new file over the file, or
    writing it in place, even within one tick of the clock) comes out
    different and is swapped back, so no save is ever replaced by older
    text.  Elsewhere the file is compared just before it is renamed over,
    which leaves a short window.  When SourceError is raised, the caller
    removes the temporary name.
    """
    path, temp_path, read = pending.path, pending.temp_path, pending.read
    assert temp_path is not None
    with _stops_held():
        if not exchange(temp_path, path):
            if read is not None and not _is_as_read(path, read):
                raise SourceError(_CHANGED)
            os.replace(temp_path, path)
            pending.done = True
            return
        if read is None or _is_as_read(temp_path, read):
            pending.done = True
            pending.replaced = temp_path  # the old file, removed by sync_folders
            return
        # A newer save was swapped out: put it back.  Should another save
        # have landed on the aligned file meanwhile, that one is newer
        # still, and it goes back in its place.
        try:
            exchange(temp_path, path)
            returned = os.stat(temp_path).st_ino
            if returned != pending.inode:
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


class _stops_held:
    """SIGINT and SIGTERM wait until the block is done."""

    def __enter__(self) -> None:
        stops = {signal.SIGINT, signal.SIGTERM}
        try:
            self.previous: Any = signal.pthread_sigmask(signal.SIG_BLOCK, stops)
        except (AttributeError, OSError, ValueError):  # no signal masks here
            self.previous = None

    def __exit__(self, *exc_info: Any) -> None:
        if self.previous is not None:
            signal.pthread_sigmask(signal.SIG_SETMASK, self.previous)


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
