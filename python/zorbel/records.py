"""Small value classes, for the modules every run of the command imports.

The dataclasses module imports inspect, and with it ast, dis and tokenize:
a fifth of the command's start-up on one file.  These classes give the few
things the package asked of it: a repr that names every field, equality
field by field, and for frozen records a hash and no assignment after
`__init__`.
"""
from __future__ import annotations

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Tuple, TypeVar

    FrozenT = TypeVar("FrozenT", bound="FrozenRecord")


class Record:
    """Fields named by FIELDS, in order: a repr as a dataclass's, equality
    with an object of the same class, field by field; no hash (a class that
    defines __eq__ alone has none)."""

    FIELDS: Tuple[str, ...] = ()

    def values(self) -> Tuple[Any, ...]:
        return tuple(getattr(self, name) for name in self.FIELDS)

    def __repr__(self) -> str:
        inner = ", ".join(f"{name}={getattr(self, name)!r}" for name in self.FIELDS)
        return f"{type(self).__qualname__}({inner})"

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Record) or other.__class__ is not self.__class__:
            return NotImplemented
        return self.values() == other.values()


class FrozenRecord(Record):
    """A Record whose fields are set once, by `__init__` through `_set`;
    hashed by its fields."""

    def _set(self, **values: Any) -> None:
        for name, value in values.items():
            object.__setattr__(self, name, value)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError(f"cannot assign to field {name!r}")

    def __delattr__(self, name: str) -> None:
        raise AttributeError(f"cannot delete field {name!r}")

    def __hash__(self) -> int:
        return hash(self.values())

    def replace(self: FrozenT, **changes: Any) -> FrozenT:
        """A copy with the fields named in `changes` changed."""
        values = {name: getattr(self, name) for name in self.FIELDS}
        for name in changes:
            if name not in values:
                raise TypeError(f"{type(self).__name__} has no field {name!r}")
        values.update(changes)
        return type(self)(**values)
