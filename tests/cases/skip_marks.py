# flags: style=sections fences fence-style=skip fence-min-lines=2
COLORS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "dark_blue": (0, 0, 139),
}
host = "localhost"
port_name = "http"
user_id = "admin"
ab = 1  # zorbel  # fmt: skip
c = 2
width = 640  # pixels
height = 480  # pixels
max_depth = 16  # levels
kept = 1  # fmt: skip


def connect(
    host: str,
    port_name: str,
    user_id: str,
) -> None:  # noqa: E501
    pass
# output
COLORS = {
    "red":       (255, 0, 0),
    "green":     (0, 255, 0),
    "dark_blue": (0, 0, 139),
}  # zorbel  # fmt: skip
host      = "localhost"  # zorbel  # fmt: skip
port_name = "http"
user_id   = "admin"  # zorbel  # fmt: skip
ab        = 1  # zorbel  # fmt: skip
c         = 2  # zorbel  # fmt: skip
width     = 640  # pixels  # zorbel  # fmt: skip
height    = 480  # pixels  # zorbel  # fmt: skip
max_depth = 16  # levels
kept = 1  # fmt: skip


def connect(
    host:      str,
    port_name: str,
    user_id:   str,
) -> None:  # noqa: E501  # zorbel  # fmt: skip
    pass
