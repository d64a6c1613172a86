# flags: style=pep8 align=assign,key,row,comment
OPS = {
    0: 'store',
    10: 'implode',
    9: 'x',
}
WIDER = {
    0: 'store',
    10: 'implode',
    100: 'x',
}
a = 1
bb = 2
cc = 3
f(x)  # one
f(yy)  # two
f(z)  # three
# output
OPS = {
    0: 'store',
    10: 'implode',
    9: 'x',
}
WIDER = {
    0:   'store',
    10:  'implode',
    100: 'x',
}
a = 1
bb = 2
cc = 3
f(x)  # one
f(yy)  # two
f(z)  # three
