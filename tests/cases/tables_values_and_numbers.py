# flags: style=pep8
def as_dict(self):
    return {
        "name": self.name,
        "version": self.version,
        "id": self.id,
    }
STATUS = {
    "ok": 200,
    "not_found": 404,
    "teapot": 418,
}
EDGES = [
    (1, 2),
    (10, 3),
    (4, 11),
]
DISTANCES = [
    (0, 250, 1200),
    (250, 0, 980),
    (1200, 980, 0),
]
KEYWORDS = (
    'ASCII', 'BooleanIO', 'CharIO', 'UnicharIO',
    'CardinalIO', 'LongCardIO', 'IntegerIO', 'RealIO',
    'LongRealIO', 'BCDIO', 'LongBCDIO', 'CardMath',
)
NAMES = [
    alpha, b, c,
    d, epsilon, f,
    g, h, iota,
]
CELLS = [
    'a', 1, 'x',
    'bbb', 22, 'y',
    'cc', 333, 'zz',
]
# output
def as_dict(self):
    return {
        "name": self.name,
        "version": self.version,
        "id": self.id,
    }
STATUS = {
    "ok":        200,
    "not_found": 404,
    "teapot":    418,
}
EDGES = [
    (1, 2),
    (10, 3),
    (4, 11),
]
DISTANCES = [
    (0,    250, 1200),
    (250,  0,   980),
    (1200, 980, 0),
]
KEYWORDS = (
    'ASCII', 'BooleanIO', 'CharIO', 'UnicharIO',
    'CardinalIO', 'LongCardIO', 'IntegerIO', 'RealIO',
    'LongRealIO', 'BCDIO', 'LongBCDIO', 'CardMath',
)
NAMES = [
    alpha, b, c,
    d, epsilon, f,
    g, h, iota,
]
CELLS = [
    'a',   1,   'x',
    'bbb', 22,  'y',
    'cc',  333, 'zz',
]
