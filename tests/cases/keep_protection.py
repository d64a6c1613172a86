# flags: style=sections keep-fences
host = "localhost"  # zorbel  # fmt: skip
port_name = "http"    # zorbel  # fmt: skip
user = "admin"  # zorbel  # fmt: skip
# fmt: off
# zorbel: aligned
a = 1
bbb = 2
# fmt: on
x = 1
yyy = 2
# output
host      = "localhost"  # zorbel  # fmt: skip
port_name = "http"  # zorbel  # fmt: skip
user      = "admin"  # zorbel  # fmt: skip
# fmt: off
# zorbel: aligned
a   = 1
bbb = 2
# fmt: on
x   = 1
yyy = 2
