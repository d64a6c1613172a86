# flags: style=sections
x = 1
yyy = 2
long_name = 3  # zorbel: skip
a = 1
bbb = 2
# zorbel: off
p = 1
qqq   =  2
# zorbel: on
r = 1
sss = 2
# output
x   = 1
yyy = 2
long_name = 3  # zorbel: skip
a   = 1
bbb = 2
# zorbel: off
p = 1
qqq   =  2
# zorbel: on
r   = 1
sss = 2
