# flags: style=pep8
self.assertEqual(f(1), "a")
self.assertEqual(f(22), "bb")
self.assertEqual(f(333), "c")
monkeypatch.setenv("HOME", home)
monkeypatch.setenv("USERPROFILE", home)
monkeypatch.setenv("X", home)
result = check(
    first, 1,
    second_one, 22,
    third, 333,
)
@pytest.mark.parametrize("value", [1, 2])
@pytest.mark.parametrize("other", [3, 4])
@pytest.mark.parametrize("third_one", [5, 6])
def test(value, other, third_one):
    pass
@pytest.mark.parametrize(
    "text, expected",
    [
        ("a", 1),
        ("bbb", 22),
        ("cc", 333),
    ],
)
def test_rows(text, expected):
    pass
# output
self.assertEqual(f(1), "a")
self.assertEqual(f(22), "bb")
self.assertEqual(f(333), "c")
monkeypatch.setenv("HOME", home)
monkeypatch.setenv("USERPROFILE", home)
monkeypatch.setenv("X", home)
result = check(
    first, 1,
    second_one, 22,
    third, 333,
)
@pytest.mark.parametrize("value",     [1, 2])
@pytest.mark.parametrize("other",     [3, 4])
@pytest.mark.parametrize("third_one", [5, 6])
def test(value, other, third_one):
    pass
@pytest.mark.parametrize(
    "text, expected",
    [
        ("a",   1),
        ("bbb", 22),
        ("cc",  333),
    ],
)
def test_rows(text, expected):
    pass
