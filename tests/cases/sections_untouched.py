# flags: style=sections
from abc import ABC
from collections import abc
import os
import collections.abc
from typing import (
    Any,
    Dict,
)
return_value = compressed_G.has_edge(o_s, o_t)
info_name: str | None = None
a, b = 1, 2
cc, dd = 3, 4
result = foo(x=1, y=2)
res = foo(xx=11, y=2)
foo(x=1)
foo(xx=11)
assert x == 1
assert yyy == 22
del a, b
del ccc, ddd
for i in range(3): pass
while x: pass
with a as b: pass
x = 1; y = 2
zz = 3; w = 4
only = 1
if x:
    y = 1
# output
from abc import ABC
from collections import abc
import os
import collections.abc
from typing import (
    Any,
    Dict,
)
return_value = compressed_G.has_edge(o_s, o_t)
info_name: str | None = None
a, b = 1, 2
cc, dd = 3, 4
result = foo(x=1, y=2)
res    = foo(xx=11, y=2)
foo(x=1)
foo(xx=11)
assert x == 1
assert yyy == 22
del a, b
del ccc, ddd
for i in range(3): pass
while x: pass
with a as b: pass
x = 1; y = 2
zz = 3; w = 4
only = 1
if x:
    y = 1
