# flags: style=sections
a = 1
bbb = 2

cc = 3
d = 4
# a comment line
eeeee = 5
f = 6
value = {
    "x": 1,
}
g = 7
hhh = 8
print(a)
i = 9
jjj = 10
x = 1  # a
yy = 2  # b
print(x)  # c
if x:  # d
    pass
zz = 3  # e
w = call(
    1)  # f
u = 4  # g
vvvv = 5  # h
# fmt: off
k = 1
lll = 2
# fmt: on
s = 1  # fmt: skip
tttt = 2
uu = 3
def f(
    self,
    a: int,
    bbb: str = "",
    *args: int,
):
    pass
# output
a   = 1
bbb = 2

cc = 3
d  = 4
# a comment line
eeeee = 5
f     = 6
value = {
    "x": 1,
}
g   = 7
hhh = 8
print(a)
i   = 9
jjj = 10
x   = 1   # a
yy  = 2   # b
print(x)  # c
if x:     # d
    pass
zz = 3  # e
w = call(
    1)  # f
u    = 4  # g
vvvv = 5  # h
# fmt: off
k = 1
lll = 2
# fmt: on
s = 1  # fmt: skip
tttt = 2
uu   = 3
def f(
    self,
    a:     int,
    bbb:   str = "",
    *args: int,
):
    pass
