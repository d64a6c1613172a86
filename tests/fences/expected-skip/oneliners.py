"""One-line compound statements, some decorated."""


class Shape:
    def __init__(self, name, size):
        self._name = name
        self._size = size

    @property
    def name(self): return self._name

    @property
    def size(self): return self._size


def sign(x):
    if x < 0: return -1
    return 1


try: import json
except ImportError: json = None
