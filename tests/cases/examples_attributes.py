# flags: style=pep8
a = self.b
ccc = self.ddd
# output
a   = self.b
ccc = self.ddd
