# flags: style=pep8 fences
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
#             fmt: on
#             fmt: off
CONFIG = {
    "a":   1,
    "bbb": 2,
}
#             fmt: on
z = 1
w = 2
