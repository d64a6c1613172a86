# A small settings module, written by hand without any alignment.
from collections import OrderedDict
from dataclasses import dataclass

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
}

EDGES = [
    (2, 0),
    (11, 2),
    (3, 14),
]


@dataclass
class Limits:
    name: str = "default"
    retries: int = 3
    timeout_s: float = 1.5


def prompt(
    text: str,
    default: str | None = None,
    hide_input: bool = False,
):
    return text


def area(width, height=1):
    if width < 0: return 0
    total = width * height
    return total


def connect():
    primary = open_pool(host, size=4)
    fallback = open_pool(port_name, size=16)
    return primary, fallback
