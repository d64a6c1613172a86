# A small settings module, written by hand without any alignment.
host = "localhost"
port_name = "http"
user = "admin"

width = 640
height = 480
max_depth = 16

COLORS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "dark_blue": (0, 0, 139),
}


def area(width, height=1):
    if width < 0: return 0
    total = width * height
    return total
