"""The cache of files known to be aligned already.

A file whose content hash is in the cache is reported unchanged without being
read by the aligner.  One cache file holds the hashes known aligned under one
version of zorbel (including the exact build of its extension) and one set of
settings that change the output; other versions and settings use other files.

The folder is `$ZORBEL_CACHE_DIR` when set, else `zorbel` in the user cache
folder (`$XDG_CACHE_HOME`, by default `~/.cache`).  A cache that cannot be
read (or is not a regular file: a pipe is never waited on) is ignored with
a note, and one that cannot be written is left as it was:
the cache only ever saves time.
"""
from __future__ import annotations

import os
import stat

import _zorbel

try:  # what hashlib.blake2b is, without loading hashlib's OpenSSL binding
    from _blake2 import blake2b
except ImportError:  # pragma: no cover - an interpreter without the module
    from hashlib import blake2b

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Callable, FrozenSet, Iterable, Optional

DIGEST_SIZE = 16
# A cache that grows past this many entries starts again from the current run.
MAX_ENTRIES = 1_000_000


def digest(data: bytes) -> bytes:
    """The content hash the cache is keyed by."""
    return blake2b(data, digest_size=DIGEST_SIZE).digest()


def cache_folder() -> str:
    explicit = os.environ.get("ZORBEL_CACHE_DIR")
    if explicit:
        return explicit
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "zorbel")


def _build_identity() -> str:
    """Size and time of the extension and of the package's modules.

    Any reinstall or rebuild changes them, so that a new version (or a
    developer's new build) starts with an empty cache.
    """
    package = os.path.dirname(os.path.abspath(__file__))
    parts = []
    try:
        paths = [_zorbel.__file__] + sorted(
            os.path.join(package, name) for name in os.listdir(package)
            if name.endswith(".py")
        )
        for path in paths:
            info = os.stat(path)
            parts.append(f"{os.path.basename(path)}:{info.st_size}:{info.st_mtime_ns}")
    except (AttributeError, OSError, TypeError):
        parts.append("unknown")
    return ";".join(parts)


def cache_file(settings_key: str, folder: Optional[str] = None) -> str:
    """The cache file for the output-changing settings described by `settings_key`."""
    key = blake2b(
        f"{_build_identity()}\0{settings_key}".encode(), digest_size=8
    ).hexdigest()
    return os.path.join(folder or cache_folder(), f"aligned-{key}.bin")


def load(path: str, note: Optional[Callable[[str], None]] = None) -> FrozenSet[bytes]:
    """The hashes in the cache file at `path`; none when there is no such
    file.  Anything but a regular file that can be read (a pipe, a device,
    a folder) is ignored, and `note` is told why: it is opened without
    waiting for a writer and never read."""
    flags = os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_BINARY", 0)
    try:
        fd = os.open(path, flags)
    except FileNotFoundError:
        return frozenset()
    except OSError as exc:
        return _ignored(note, path, exc.strerror or str(exc))
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return _ignored(note, path, "not a regular file")
        with os.fdopen(fd, "rb") as handle:
            fd = -1
            data = handle.read(MAX_ENTRIES * DIGEST_SIZE + 1)
    except OSError as exc:
        return _ignored(note, path, exc.strerror or str(exc))
    finally:
        if fd >= 0:
            os.close(fd)
    if len(data) % DIGEST_SIZE or len(data) > MAX_ENTRIES * DIGEST_SIZE:
        return frozenset()  # damaged or oversized: start again
    return frozenset(data[i:i + DIGEST_SIZE] for i in range(0, len(data), DIGEST_SIZE))


def _ignored(note: Optional[Callable[[str], None]], path: str, why: str) -> FrozenSet[bytes]:
    if note is not None:
        note(f"note: the cache {path} cannot be read ({why}); it is ignored")
    return frozenset()


def save(path: str, known: FrozenSet[bytes], new: Iterable[bytes]) -> bool:
    """Write the known hashes plus `new` atomically; False when it could not be written."""
    added = set(new) - known
    if not added:
        return True
    entries = set(known) | added
    if len(entries) > MAX_ENTRIES:
        entries = added
    folder = os.path.dirname(path)
    temp_path = None
    try:
        os.makedirs(folder, exist_ok=True)
        from zorbel.source_io import make_temporary  # as tempfile.mkstemp, sooner

        fd, temp_path = make_temporary(folder, ".aligned-")
        with os.fdopen(fd, "wb") as handle:
            handle.write(b"".join(sorted(entries)))
        os.replace(temp_path, path)
        return True
    except BaseException as exc:  # a stop (Ctrl-C, SIGTERM) too leaves no temporary file
        if temp_path is not None:
            try:
                os.unlink(temp_path)
            except OSError:
                pass
        if isinstance(exc, OSError):
            return False
        raise
