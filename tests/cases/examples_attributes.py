# flags: style=sections
a = self.b
ccc = self.ddd
# output
a   = self.b
ccc = self.ddd
