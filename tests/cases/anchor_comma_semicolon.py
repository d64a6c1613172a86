# flags: style=sections
x = (1 ,2)
yy = (11 ,22)
a = 1 ;b = 2
cc = 3 ;dd = 4
t = (1, )
uu = (2, )
# output
x  = (1 ,2)
yy = (11 ,22)
a = 1 ;b = 2
cc = 3 ;dd = 4
t  = (1, )
uu = (2, )
