# flags: style=sections fences fence-style=module fence-min-lines=1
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
