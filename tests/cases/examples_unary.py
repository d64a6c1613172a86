# flags: style=sections
x = -1
yy = -22
# output
x  = -1
yy = -22
