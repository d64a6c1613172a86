# flags: style=pep8 align=assign,annotation,key,row,comment
A = 1
BB = 2
TWELVE_CHARS = 3
X = 1
YY = 2
ZZZ = 3


class Config:
    name: str = "x"
    value: int = 0
    enabled: bool = True


class Plain:
    name: str
    value: int
    enabled: bool


def connect(
    host: str = "localhost",
    port: int = 8080,
    timeout: float = 1.0,
):
    pass
# output
A = 1
BB = 2
TWELVE_CHARS = 3
X = 1
YY = 2
ZZZ = 3


class Config:
    name: str = "x"
    value: int = 0
    enabled: bool = True


class Plain:
    name:    str
    value:   int
    enabled: bool


def connect(
    host: str = "localhost",
    port: int = 8080,
    timeout: float = 1.0,
):
    pass
