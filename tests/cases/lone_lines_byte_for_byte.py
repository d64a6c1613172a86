# flags: style=pep8
if x: return 1
x = 1   
	

while x : pass
lone = f( a )   # kept
# output
if x: return 1
x = 1   
	

while x : pass
lone = f( a )   # kept
