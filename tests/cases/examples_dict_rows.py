# flags: style=pep8
COLORS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "dark_blue": (0, 0, 139),
}
# output
COLORS = {
    "red":       (255, 0, 0),
    "green":     (0, 255, 0),
    "dark_blue": (0, 0, 139),
}
