# flags: style=sections
self.x = foo(a)
self.yyy = foo(bbb)
value = obj.method(arg).attr
v = o.m(argument).a
print(a, b)
print(aaa, bbb)
# output
self.x   = foo(a)
self.yyy = foo(bbb)
value    = obj.method(arg).attr
v        = o.m(argument).a
print(a,   b)
print(aaa, bbb)
