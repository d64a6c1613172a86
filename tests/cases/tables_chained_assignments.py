# flags: style=pep8 align=assign
self.widget.text = value = compute()

first = 1
second_one = 2
third = 3

a = 1
bbb = b = 2
cc = 3
dd = 4
# output
self.widget.text = value = compute()

first      = 1
second_one = 2
third      = 3

a = 1
bbb = b = 2
cc = 3
dd = 4
