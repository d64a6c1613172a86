# flags: style=pep8
x = 1
long_name = 2

first = 1  # the first
second_value = 2  # the second
MAP = {
    "a": 1,
    "long_key": 2,
}
# output
x = 1
long_name = 2

first = 1         # the first
second_value = 2  # the second
MAP = {
    "a": 1,
    "long_key": 2,
}
