# flags: style=sections
def f():
    # zorbel: off
    p = 1
    qqq   =  2
    call(
  a = 1,
    )
    s = """
x = 1
"""


r = 1
sss = 2
class C:
    # zorbel: off
    a = 1
    if a:
        b = 1
        ccc = 2
    # zorbel: off
    d = 1
    eee = 2
    # zorbel: on
    f = 1
    ggg = 2
    # zorbel: on
    h = 1
    iii = 2
def g():
    # zorbel: off
    m = 1
# a comment at column 0 ends no region
    nnn   =  2
t = 1
uuu = 2
# output
def f():
    # zorbel: off
    p = 1
    qqq   =  2
    call(
  a = 1,
    )
    s = """
x = 1
"""


r   = 1
sss = 2
class C:
    # zorbel: off
    a = 1
    if a:
        b = 1
        ccc = 2
    # zorbel: off
    d = 1
    eee = 2
    # zorbel: on
    f = 1
    ggg = 2
    # zorbel: on
    h   = 1
    iii = 2
def g():
    # zorbel: off
    m = 1
# a comment at column 0 ends no region
    nnn   =  2
t   = 1
uuu = 2
