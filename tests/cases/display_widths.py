# flags: style=pep8 align=assign,key,row,comment
NAMES = {
    "café": 1,
    "中文": 2,
    "x": 3,
    "y": 4,
}
accent = "é"  # combining
base = "é"  # combining
wide = "ｆｕｌｌ"  # fullwidth
# output
NAMES = {
    "café": 1,
    "中文": 2,
    "x":    3,
    "y":    4,
}
accent = "é"         # combining
base   = "é"         # combining
wide   = "ｆｕｌｌ"  # fullwidth
