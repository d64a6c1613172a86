# flags: style=sections
a = self . x
bb = self . yy
c = len (L)
dd = len (LL)
e = f(a = 1)
ff = f(b = 22)
g = - 1
hh = - 22
i = a [1: 2]
jj = b [11: 22]
k = x**2
ll = y**22
m = x ** 2
nn = y ** 22
o = not p
qq = not rr
# output
a  = self . x
bb = self . yy
c  = len (L)
dd = len (LL)
e  = f(a = 1)
ff = f(b = 22)
g  = - 1
hh = - 22
i  = a [1: 2]
jj = b [11: 22]
k  = x**2
ll = y**22
m  = x ** 2
nn = y ** 22
o  = not p
qq = not rr
