# flags: style=sections
x = 1 # one
yy = 22# two
zzz = 333     # three
# output
x   = 1    # one
yy  = 22   # two
zzz = 333  # three
