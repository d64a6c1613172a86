# flags: style=sections
x = 1  # first
yy = 22  # second
# output
x  = 1   # first
yy = 22  # second
