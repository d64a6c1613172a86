# flags: style=sections
CONFIG = {
    "DEBUG": None,
    "PERMANENT_SESSION_LIFETIME": timedelta(days=31),
    "SERVER_NAME": None,
}

def prompt(
    text: str,
    default: t.Any | None = None,
    hide_input: bool = False,
    prompt_suffix: str = ": ",
) -> t.Any:
    pass

@handle("left", filter=focused)
@handle("c-right", filter=focused)
def _cancel(event): ...

from abc import ABC
from collections import abc

a = f(s, t)
bbb = g(o_s, o_t)

m, m_nodes = m  # tuple target: no anchor
M = len(m_nodes)

class C:
    name: str = "x"
    count: int = 0

edges = [
    (2, 0),
    (11, 2),
]
# output
CONFIG = {
    "DEBUG":                      None,
    "PERMANENT_SESSION_LIFETIME": timedelta(days=31),
    "SERVER_NAME":                None,
}

def prompt(
    text:          str,
    default:       t.Any | None = None,
    hide_input:    bool = False,
    prompt_suffix: str = ": ",
) -> t.Any:
    pass

@handle("left",    filter=focused)
@handle("c-right", filter=focused)
def _cancel(event): ...

from abc import ABC
from collections import abc

a   = f(s, t)
bbb = g(o_s, o_t)

m, m_nodes = m  # tuple target: no anchor
M = len(m_nodes)

class C:
    name:  str = "x"
    count: int = 0

edges = [
    (2,  0),
    (11, 2),
]
