# flags: style=sections fences fence-style=skip fence-min-lines=2
def __init__(
    self,
    prog,
):

    self._prog_prefix = prog
    self._parser_class = parser_class
    self._name_parser_map = {}


def other(self):
    self._prog_prefix = prog
    self._parser_class = parser_class
    self._name_parser_map = {}
# output
def __init__(
    self,
    prog,
):

    self._prog_prefix = prog
    self._parser_class = parser_class
    self._name_parser_map = {}


def other(self):
    self._prog_prefix     = prog  # zorbel  # fmt: skip
    self._parser_class    = parser_class  # zorbel  # fmt: skip
    self._name_parser_map = {}
