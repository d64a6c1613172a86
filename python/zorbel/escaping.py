"""File names and messages made safe to print.

A file name may hold any byte but NUL and `/`: an escape sequence that
would reach the terminal, a line break that would split a message or a diff
header in two.  Such characters are shown as ``\\xNN`` escapes, as are the
bytes of a name that is not UTF-8.
"""
from __future__ import annotations

import re

# C0 controls (line breaks and tabs among them), DEL and the C1 controls.
_CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")


def _escaped(match: "re.Match[str]") -> str:
    return f"\\x{ord(match.group()):02x}"


def printable(text: str) -> str:
    """`text`, one line, with control characters and the undecodable bytes
    of file names shown as \\xNN escapes."""
    return without_surrogates(_CONTROL.sub(_escaped, text))


def without_surrogates(text: str) -> str:
    """`text` with the undecodable bytes of file names shown as \\xNN escapes."""
    try:
        text.encode("utf-8")
        return text
    except UnicodeEncodeError:
        pass
    try:
        return text.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    except UnicodeEncodeError:
        return text.encode("utf-8", "backslashreplace").decode("utf-8")
