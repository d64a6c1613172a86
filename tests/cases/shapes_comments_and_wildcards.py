# flags: style=pep8 align=assign,key,row,comment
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
a   = 1  # first
bbb = 22  # other text
x   = None
yy  = 2
