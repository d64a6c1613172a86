# flags: style=pep8
TIMEOUT = 1
RETRIES = 2
A_MUCH_LONGER_SETTING_NAME_THAN_THE_OTHERS = 3
B = 4
EDGES = [
    ("a", "b", 1),
    ("cc", "d", 22),
    ("eee", "f"),
    ("g", "hh", 3),
    ("ii", "j", 4),
    ("k", "l", 5),
]
TABLE = [("a", 1),
         ("bb", 22),
         ("ccc", 3),
         ("d", 4),
         ("ee", 5)]
MAP = {
    "a": 1,
    "bb": 2,
    "ccc": 3,
}
Intnumber = group(Hexnumber, Binnumber)
Exponent = r"[eE][-+]?[0-9]"
Other = 1
Pointfloat = group(r"[0-9]",
                   r"[0-9]")
FLOAT = [
    (r"[0-9]+"  # integral part
     r"\.[0-9]+"  # fractional part
     r"[eE][+-]?[0-9]+",  # exponent
     Number.Float),
]
size = 1  # bytes
long_count = 2  # items
call(size,  # opens a call
     long_count)
# output
TIMEOUT = 1
RETRIES = 2
A_MUCH_LONGER_SETTING_NAME_THAN_THE_OTHERS = 3
B = 4
EDGES = [
    ("a", "b", 1),
    ("cc", "d", 22),
    ("eee", "f"),
    ("g", "hh", 3),
    ("ii", "j", 4),
    ("k", "l", 5),
]
TABLE = [("a", 1),
         ("bb", 22),
         ("ccc", 3),
         ("d", 4),
         ("ee", 5)]
MAP = {
    "a":   1,
    "bb":  2,
    "ccc": 3,
}
Intnumber = group(Hexnumber, Binnumber)
Exponent = r"[eE][-+]?[0-9]"
Other = 1
Pointfloat = group(r"[0-9]",
                   r"[0-9]")
FLOAT = [
    (r"[0-9]+"  # integral part
     r"\.[0-9]+"  # fractional part
     r"[eE][+-]?[0-9]+",  # exponent
     Number.Float),
]
size = 1  # bytes
long_count = 2  # items
call(size,  # opens a call
     long_count)
