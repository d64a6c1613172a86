# flags: style=sections
x=1
long_name=22
# output
x         = 1
long_name = 22
