# flags: style=sections fences fence-style=module fence-min-lines=1
def f(x):
    if x: return 1
    a = 1
    bbb = 2

    c = 3
    ddd = 4
    return a
# output
def f(x):
    #             fmt: off
    if x: return 1
    a   = 1
    bbb = 2

    c   = 3
    ddd = 4
    #             fmt: on
    return a
