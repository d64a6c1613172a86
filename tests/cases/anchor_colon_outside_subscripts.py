# flags: style=sections
d = {'a' :1, 'bb' :22}
ee = {'c' :3, 'dd' :44}
x :int = 1
yy :str = 'a'
if a :
    pass
def f(x :int, yy :str = '') : return x
def g(xx :int, y :str = '') : return y
s = a[1 :2]
tt = a[11:22]
k = sorted(v, key=lambda e:e[0])
kk = sorted(w, key=lambda q:q[1])
m = b[lambda e:e]
nn = b[lambda q: q]
# output
d  = {'a' :1, 'bb' :22}
ee = {'c' :3, 'dd' :44}
x :  int = 1
yy : str = 'a'
if a :
    pass
def f(x :int, yy :str = '') : return x
def g(xx :int, y :str = '') : return y
s  = a[1 :2]
tt = a[11:22]
k  = sorted(v, key=lambda e:e[0])
kk = sorted(w, key=lambda q:q[1])
m  = b[lambda e:e]
nn = b[lambda q: q]
