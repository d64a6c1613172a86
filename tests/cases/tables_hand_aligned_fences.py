# flags: style=pep8 fences fence-style=skip
NUL = 0                     # the null character
BLOCKSIZE = 512             # length of processing blocks
RECORDSIZE = BLOCKSIZE * 20 # length of records
MAP = {
    "a":      1,
    "bb":     2,
    "ccc":    3,
}
# output
NUL = 0                     # the null character
BLOCKSIZE = 512             # length of processing blocks
RECORDSIZE = BLOCKSIZE * 20 # length of records
MAP = {
    "a":      1,
    "bb":     2,
    "ccc":    3,
}
