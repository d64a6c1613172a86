"""Groups inside brackets: dict and list entries, call arguments, nesting."""

#             fmt: off
CONFIG = {
    "host":      "localhost",
    "port_name": "http",
    "user":      "admin",
}

ROWS = [
    ("alpha",     1,   "first"),
    ("be",        22,  "second"),
    ("gamma_ray", 333, "third"),
]

server = dict(
    host="localhost",  # the host
    port=8080,         # the port
    retries=3,         # the tries
)

TABLE = dict(
    first={
        "a":   1,
        "bbb": 2,
    },
    second=[
        ("x",    10),
        ("yyyy", 2),
    ],
)
#             fmt: on


class Service:
    #             fmt: off
    defaults = {
        "timeout":     10,
        "retries_max": 3,
    }
    #             fmt: on

    def options(self):
        #             fmt: off
        return {
            "timeout":     self.timeout,
            "retries_max": self.retries,
        }
        #             fmt: on
