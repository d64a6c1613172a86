# flags: style=pep8
SYMBOLS = {
    '\\mathscr{B}': 'ℬ', '\\mathscr{E}': 'ℰ',
    '\\alpha': 'α',
    '\\mathscr{F}': 'ℱ',
    '\\beta': 'β',
}
CONFIG = {
    'stdlib': '{installed_base}/lib',
    'platstdlib': '{platbase}/lib',
    'purelib': '{base}/lib',
    'scripts':
        '{base}/bin',
}
MENUS = [
    ('file', 'Open', 1),
    ('edit', 'Cut', 22),
    None,
    ('format', 'Indent', 333),
    ('run', 'Module', 4),
]
WHOLE = {
    # the first letters
    'a': 1,
    'bbb': 2,
    'cc': 3,
}
NESTED = {
    'outer': {
        'a': 1,
        'bbb': 2,
        'cc': 3,
    },
    'x': 4,
}
# output
SYMBOLS = {
    '\\mathscr{B}': 'ℬ', '\\mathscr{E}': 'ℰ',
    '\\alpha': 'α',
    '\\mathscr{F}': 'ℱ',
    '\\beta': 'β',
}
CONFIG = {
    'stdlib': '{installed_base}/lib',
    'platstdlib': '{platbase}/lib',
    'purelib': '{base}/lib',
    'scripts':
        '{base}/bin',
}
MENUS = [
    ('file', 'Open', 1),
    ('edit', 'Cut', 22),
    None,
    ('format', 'Indent', 333),
    ('run', 'Module', 4),
]
WHOLE = {
    # the first letters
    'a':   1,
    'bbb': 2,
    'cc':  3,
}
NESTED = {
    'outer': {
        'a':   1,
        'bbb': 2,
        'cc':  3,
    },
    'x': 4,
}
