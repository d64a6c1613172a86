"""Groups that no fence placement protects from every formatter.

A fence line before `elif`, `else`, `except`, `finally` or `case` is taken
as a comment of the block above it, so these headers stay as they are.
"""


def kind(value):
    if value is None:
        return "none"
    elif value in {
        "alpha": 1,
        "be": 22,
    }:
        return "known"
    return "other"


def load(name):
    try:
        return __import__(name)
    except (
        ImportError,  # missing
        AttributeError,  # broken
    ):
        return None


def describe(command):
    match command:
        case {
            "action": "go",
            "direction_to": where,
        }:
            return where
        case _:
            return None
