"""Fence styles: how zorbel spells the comment lines that fence aligned blocks.

`module` writes "#", thirteen spaces, then "fmt: off" or "fmt: on"; `black`
writes "# fmt: off" followed by a line "# zorbel: aligned", and "# fmt: on".
The core writes the chosen spelling as it writes each fence, and tells its
own fences from anyone else's by these spellings.
"""
from __future__ import annotations

FENCE_STYLES = ("module", "black")
