"""Groups inside brackets: dict and list entries, call arguments, nesting."""

CONFIG = {
    "host":      "localhost",
    "port_name": "http",
    "user":      "admin",
}  # zorbel  # fmt: skip

ROWS = [
    ("alpha",     1,   "first"),
    ("be",        22,  "second"),
    ("gamma_ray", 333, "third"),
]  # zorbel  # fmt: skip

server = dict(
    host="localhost",  # the host
    port=8080,         # the port
    retries=3,         # the tries
)  # zorbel  # fmt: skip

TABLE = dict(
    first={
        "a": 1,
        "bbb": 2,
    },
    second=[
        ("x", 10),
        ("yyyy", 2),
    ],
)


class Service:
    defaults = {
        "timeout": 10,
        "retries_max": 3,
    }

    def options(self):
        return {
            "timeout": self.timeout,
            "retries_max": self.retries,
        }
