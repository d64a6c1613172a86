# flags: style=sections
a = 0x1F, rb'x', 1_000
bb = 0xFF, rb'yy', 2_000
c = 1.5e-3 if x else 2j
dd = 2.5e+3 if y else 3j
# output
a  = 0x1F, rb'x', 1_000
bb = 0xFF, rb'yy', 2_000
c  = 1.5e-3 if x else 2j
dd = 2.5e+3 if y else 3j
