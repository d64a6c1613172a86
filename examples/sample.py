# A small settings module, written by hand without any alignment.
from dataclasses import dataclass

import pytest

host = "localhost"
port_name = "http"
user = "admin"

width = 640  # pixels
height = 480  # pixels
max_depth = 16  # levels

COLORS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "dark_blue": (0, 0, 139),
}

LABELS = {
    "café": "coffee",
    "中文": "Chinese",
    "x": "unknown",
    "no": "none",
}

# Aligned by hand: kept as its author wrote it.
SIGNALS = {
    "HUP"  : 1,
    "INT"  : 2,
    "QUIT" : 3,
}


@dataclass
class Limits:
    name: str
    retries: int
    timeout_s: float


@pytest.mark.parametrize(
    "text, expected",
    [
        ("1", 1),
        ("-22", -22),
        ("0x1f", 31),
    ],
)
def test_parse(text, expected):
    result = parse(text)
    assert result == expected


def connect(
    text: str,
    default: str | None = None,
    hide_input: bool = False,
):
    primary = open_pool(host, size=4)
    fallback = open_pool(port_name, size=16)
    return primary, fallback
