# A small settings module, written by hand without any alignment.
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


def area(width, height=1):
    if width < 0: return 0
    total = width * height
    return total


def connect():
    primary = open_pool(host, size=4)
    fallback = open_pool(port_name, size=16)
    return primary, fallback
