# flags: style=pep8
CONFIG = {
    "limit": 100,
    "input_token": "next",
    "page": size,
}
a = 1  # first
bbb = 22  # other text
x = None
yy = 2
# output
CONFIG = {
    "limit":       100,
    "input_token": "next",
    "page":        size,
}
a   = 1   # first
bbb = 22  # other text
x   = None
yy  = 2
