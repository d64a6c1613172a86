# flags: style=sections
x=1
long_name=22
total+=1
count+=22
p**=2
quux**=3
r //= 2
ss //= 3
f = lambda a=1: a
gg = lambda b=22: b
r = call(key=1)
ss = call(key=22)
if (n:=len(a)) > 1: pass
if (mm:=len(b)) > 2: pass
# output
x         = 1
long_name = 22
total     += 1
count     += 22
p         **= 2
quux      **= 3
r         //= 2
ss        //= 3
f         = lambda a=1: a
gg        = lambda b=22: b
r         = call(key=1)
ss        = call(key=22)
if (n:=len(a)) > 1: pass
if (mm:=len(b)) > 2: pass
