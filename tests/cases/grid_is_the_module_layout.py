# flags: style=grid
x = foo(a, b=1)
yyy = foo(aa, b=22)
if x: return 1
# output
x   = foo(a , b = 1 )
yyy = foo(aa, b = 22)
#             fmt: off
if x: return 1
#             fmt: on
