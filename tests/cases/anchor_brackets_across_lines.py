# flags: style=sections
result = call(
    alpha=1,
    be=22,
    gamma = 3,
)
table = {
    'a':1,
    'bbb':2,
}
items = [
    x[1:2],
    yy[11:22],
]
# output
result = call(
    alpha=1,
    be=22,
    gamma = 3,
)
table = {
    'a':   1,
    'bbb': 2,
}
items = [
    x[1:2],
    yy[11:22],
]
