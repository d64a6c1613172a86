# flags: style=pep8 fences
# a comment
# another comment   
foo(a)
bar(bb)
x = 1
yy = 2
# output
# a comment
# another comment   
foo(a)
bar(bb)
#             fmt: off
x  = 1
yy = 2
#             fmt: on
