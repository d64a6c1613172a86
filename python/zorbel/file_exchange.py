"""Swapping two files' names in one step, where the system can.

On Linux, ``renameat2`` with ``RENAME_EXCHANGE`` swaps two paths atomically:
each name then names the other's file, and neither is ever missing.  The
writer uses it to put the aligned file in place and get back, under the
temporary name, exactly the file it replaced, so that it can tell whether
that file is still the one it read.
"""
from __future__ import annotations

import errno
import os
import sys

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Optional

_AT_FDCWD = -100
_RENAME_EXCHANGE = 2

# Errors that mean "not here": no such call, or a file system that refuses it.
_UNSUPPORTED = frozenset(
    {errno.ENOSYS, errno.EINVAL, errno.ENOTSUP, errno.EOPNOTSUPP, errno.EXDEV}
)

_renameat2: Optional[Any] = None
_looked_up = False


def _function() -> Optional[Any]:
    global _renameat2, _looked_up
    if not _looked_up:
        _looked_up = True
        if sys.platform.startswith("linux"):
            import ctypes  # only when a file is written

            try:
                function = ctypes.CDLL(None, use_errno=True).renameat2
            except (OSError, AttributeError):  # a C library older than glibc 2.28
                function = None
            if function is not None:
                function.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int,
                                     ctypes.c_char_p, ctypes.c_uint]
                function.restype = ctypes.c_int
            _renameat2 = function
    return _renameat2


def exchange(first: str, second: str) -> bool:
    """Swap the files named `first` and `second` atomically.

    Returns False, having changed nothing, where the system or the file
    system cannot; raises OSError for any other failure.
    """
    function = _function()
    if function is None:
        return False
    if function(_AT_FDCWD, os.fsencode(first), _AT_FDCWD, os.fsencode(second),
                _RENAME_EXCHANGE) == 0:
        return True
    import ctypes

    code = ctypes.get_errno()
    if code in _UNSUPPORTED:
        return False
    raise OSError(code, os.strerror(code), first)
