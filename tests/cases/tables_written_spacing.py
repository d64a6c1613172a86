# flags: style=pep8 align=assign,key,row,comment
N='n'
NE='ne'
NORTHWEST='nw'
DOORS = {
    "n":self.doors[0],
    "south":self.doors[1],
    "e":self.doors[2],
}
EXITS = {
    "n":self.exits[0],
    "s":self.exits[1],
    "e":self.exits[2],
}
x = 1 # one
yy = 22# two
zzz = 333  # three
WIDEST = {
    "north":   0,
    "s": 1,
    "e": 2,
}
first()  # one
second_call() # two
third()  # three
# output
N='n'
NE='ne'
NORTHWEST='nw'
DOORS = {
    "n":self.doors[0],
    "south":self.doors[1],
    "e":self.doors[2],
}
EXITS = {
    "n":self.exits[0],
    "s":self.exits[1],
    "e":self.exits[2],
}
x = 1 # one
yy = 22# two
zzz = 333  # three
WIDEST = {
    "north":   0,
    "s":       1,
    "e":       2,
}
first()       # one
second_call() # two
third()       # three
