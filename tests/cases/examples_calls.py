# flags: style=sections
x = foo(a, b=1)
yyy = foo(aa, b=22)
# output
x   = foo(a, b=1)
yyy = foo(aa, b=22)
