# flags: style=sections line_length=40
short = 1
a_much_longer_name = call(argument_one)
x = "a string that fills the line up!"
yyyy = 3
zz = 4
DATA = {
    "k": "a value that fills the line up",
    "kk": 2,
    "kkk": 3,
}
n = 1  # a comment that is long enough
a_long_target = 2  # two
ooo = 3  # three
# output
short = 1
a_much_longer_name = call(argument_one)
x = "a string that fills the line up!"
yyyy = 3
zz   = 4
DATA = {
    "k": "a value that fills the line up",
    "kk":  2,
    "kkk": 3,
}
n = 1  # a comment that is long enough
a_long_target = 2  # two
ooo = 3            # three
