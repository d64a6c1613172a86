# flags: style=sections
x = 1
yyyyyyyyyy = 2
zz = 33333333333
# output
x          = 1
yyyyyyyyyy = 2
zz         = 33333333333
