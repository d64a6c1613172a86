# flags: style=sections fences fence-style=module fence-min-lines=1
x = 1
yyy = 2
CONFIG = {
    "a": 1,
    "bbb": 2,
}
z = 1
w = 2
# output
#             fmt: off
x   = 1
yyy = 2
CONFIG = {
    "a":   1,
    "bbb": 2,
}
#             fmt: on
z = 1
w = 2
