# flags: style=sections
"""A module whose dunder assignments come before its imports."""
__all__ = ["help"]
__author__ = "Someone <someone@example.org>"
__version__: str = "1.0"

import os

name = "x"
version = 2


class C:
    __slots__ = ("a",)
    __match_args__ = ("a",)
# output
"""A module whose dunder assignments come before its imports."""
__all__ = ["help"]
__author__ = "Someone <someone@example.org>"
__version__: str = "1.0"

import os

name    = "x"
version = 2


class C:
    __slots__      = ("a",)
    __match_args__ = ("a",)
