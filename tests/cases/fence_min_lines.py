# flags: style=pep8 fences fence-style=skip fence-min-lines=2 align=assign
x = 1
long_name = 22

a = 1
bb = 2
long_name = 22
# output
x = 1
long_name = 22

a         = 1  # zorbel  # fmt: skip
bb        = 2  # zorbel  # fmt: skip
long_name = 22
