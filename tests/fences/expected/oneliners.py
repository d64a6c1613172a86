"""One-line compound statements, some decorated."""


class Shape:
    def __init__(self, name, size):
        self._name = name
        self._size = size

    #             fmt: off
    @property
    def name(self): return self._name

    @property
    def size(self): return self._size
    #             fmt: on


def sign(x):
    #             fmt: off
    if x < 0: return -1
    #             fmt: on
    return 1


#             fmt: off
try: import json
except ImportError: json = None
#             fmt: on
