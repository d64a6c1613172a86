# flags: style=sections
G.add_edge(4, 2)
G.add_edge(11, 22)
G.add_edge(1, 333)
G.add_node(1, 2)
self.assertEqual(f(1), "a")
self.assertEqual(f(22), "bb")
self.assertEqual(f(3), "c", msg)
TABLE = [
    1, 22, 333,
    4444, 5, 66,
    7, 8,
]
POINTS = [
    Point(1, 2),
    Point(10, 20),
    Pt(100, 200),
    [3, 4],
    [30, 40],
]
PAIRS = {
    'a': 1, 'bb': 2,
    'ccc': 3, 'd': 4,
}
squares = [
    x * x for x, y in pairs
]
@pytest.mark.parametrize("x", (1, 2))
@pytest.mark.parametrize("yyy", (3, 4))
def test(x, yyy): pass
# output
G.add_edge(4,  2)
G.add_edge(11, 22)
G.add_edge(1,  333)
G.add_node(1, 2)
self.assertEqual(f(1),  "a")
self.assertEqual(f(22), "bb")
self.assertEqual(f(3), "c", msg)
TABLE = [
    1,    22, 333,
    4444, 5,  66,
    7, 8,
]
POINTS = [
    Point(1,  2),
    Point(10, 20),
    Pt(100, 200),
    [3,  4],
    [30, 40],
]
PAIRS = {
    'a': 1,   'bb': 2,
    'ccc': 3, 'd': 4,
}
squares = [
    x * x for x, y in pairs
]
@pytest.mark.parametrize("x",   (1, 2))
@pytest.mark.parametrize("yyy", (3, 4))
def test(x, yyy): pass
