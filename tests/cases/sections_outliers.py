# flags: style=sections
zero_data = np.zeros(3)
self._switch_to_hypothesis_provider = True
ok = 1
a = 1
bb = 2
ccc = 3
abcdefghijkl = 4
x = 5
ROUTES = {
    "a": 1,
    "bb": 2,
    "a_key_that_is_much_longer_than_forty_columns_wide": 3,
    "c": 4,
    "dd": 5,
}
LIMITS = {
    "connect_timeout_seconds": 1,
    "read_timeout_in_seconds": 2,
    "retries": 3,
}
# output
zero_data = np.zeros(3)
self._switch_to_hypothesis_provider = True
ok           = 1
a            = 1
bb           = 2
ccc          = 3
abcdefghijkl = 4
x            = 5
ROUTES = {
    "a":  1,
    "bb": 2,
    "a_key_that_is_much_longer_than_forty_columns_wide": 3,
    "c":  4,
    "dd": 5,
}
LIMITS = {
    "connect_timeout_seconds": 1,
    "read_timeout_in_seconds": 2,
    "retries":                 3,
}
