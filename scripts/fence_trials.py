"""Which fence spellings and placements do the real formatters keep?

Each case is a module with one aligned region between {OFF} and {ON}
placeholders (a placeholder line's indentation is kept), formatter-clean
outside the region.  For every spelling and formatter the case is written
out, formatted, and compared: "kept" (byte for byte), "moved" (the region
kept, fence or marker lines moved) or "RESPACED".  The spelling "none" is the
control: every formatter re-spaces every case.

    python scripts/fence_trials.py --setup     # venvs under build/fence-trials
    python scripts/fence_trials.py [FORMATTER ...]
    python scripts/fence_trials.py --marks [FORMATTER ...]

`--marks` tries trailing skip marks instead: each mark case holds `{M}`
where a statement's last line ends; the verdict is "kept" or "RESPACED"
(with the first changed line).
"""
import os
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

VENVS = Path(__file__).resolve().parent.parent / "build" / "fence-trials"
HERE = VENVS

# venv name -> requirement
VERSIONS = {
    "venv-black26": "black>=26.12",
    "venv-black2610": "black==26.10.1",
    "venv-black25": "black>=25.12,<26",
    "venv-black251": "black==25.1.0",
    "venv-black24": "black==24.10.0",
    "venv-ruff": "ruff",
    "venv-ruff08": "ruff==0.8.6",
}


def setup():
    for venv, requirement in VERSIONS.items():
        target = VENVS / venv
        if not target.exists():
            subprocess.run([sys.executable, "-m", "venv", str(target)], check=True)
        subprocess.run([str(target / "bin" / "pip"), "install", "-q", requirement], check=True)

SPELLINGS = {
    "none": ([], []),
    "module": (["#             fmt: off"], ["#             fmt: on"]),
    "black": (["# fmt: off"], ["# fmt: on"]),
    "nospace": (["# fmt:off"], ["# fmt:on"]),
    "twospace": (["#  fmt: off"], ["#  fmt: on"]),
    "trail2": (["# fmt: off  # zorbel"], ["# fmt: on  # zorbel"]),
    "trail1": (["# fmt: off # zorbel"], ["# fmt: on # zorbel"]),
    "mark-in": (["# fmt: off", "# zorbel: aligned"], ["# fmt: on"]),
    "mark-in-mod": (["# fmt: off", "#             zorbel"], ["# fmt: on"]),
    "mark-before": (["# zorbel", "# fmt: off"], ["# fmt: on"]),
    "yapf": (["# yapf: disable"], ["# yapf: enable"]),
    "mod-mark-in": (["#             fmt: off", "# zorbel"], ["#             fmt: on"]),
}

CASES = {}


def case(name, text):
    CASES[name] = textwrap.dedent(text).lstrip("\n")


# Statement-level groups.
case("stmt-module", '''
    import os

    {OFF}
    host      = "localhost"
    port_name = "http"
    {ON}
    print(os.sep, host, port_name)
''')
case("stmt-end-of-block", '''
    def f():
        {OFF}
        a    = 1
        bbbb = 2
        {ON}


    x = 1
''')
case("after-imports", '''
    import os


    {OFF}
    def connect(
        host:      str = "localhost",
        port_name: str = "http",
    ):
    {ON}
        return host, port_name, os
''')
case("stmt-end-of-file", '''
    import os

    {OFF}
    a    = 1
    bbbb = 2
    {ON}
''')
# Groups inside brackets, the whole statement fenced.
case("dict", '''
    {OFF}
    CONFIG = {
        "host":      "localhost",
        "port_name": "http",
    }
    {ON}
    print(CONFIG)
''')
case("list", '''
    {OFF}
    ROWS = [
        ("a",     1),
        ("bbbbb", 22),
    ]
    {ON}
    print(ROWS)
''')
case("call", '''
    {OFF}
    connect(
        host      = "localhost",
        port_name = "http",
    )
    {ON}
    print(1)
''')
case("call-in-block-last", '''
    def f():
        {OFF}
        return dict(
            host      = "localhost",
            port_name = "http",
        )
        {ON}


    print(1)
''')
case("def-params-on-at-def", '''
    {OFF}
    def connect(
        host:      str = "localhost",
        port_name: str = "http",
    ):
    {ON}
        return host, port_name
''')
case("def-params-on-at-body", '''
    {OFF}
    def connect(
        host:      str = "localhost",
        port_name: str = "http",
    ):
        {ON}
        return host, port_name
''')
case("def-params-in-class", '''
    class A:
        {OFF}
        def connect(
            self,
            host:      str = "localhost",
            port_name: str = "http",
        ):
            {ON}
            return host, port_name

        def other(self):
            return 1
''')
case("decorated-def-params", '''
    import functools


    {OFF}
    @functools.lru_cache(maxsize=None)
    def connect(
        host:      str = "localhost",
        port_name: str = "http",
    ):
        {ON}
        return host, port_name
''')
case("decorator-args", '''
    import functools


    {OFF}
    @functools.lru_cache(
        maxsize = None,
        typed   = False,
    )
    def connect(host):
        {ON}
        return host
''')
case("with-header", '''
    {OFF}
    with (
        open("a")      as a,
        open("bbbbbb") as b,
    ):
        {ON}
        print(a, b)
''')
case("if-header", '''
    alpha = beta = 1
    {OFF}
    if (
        alpha      == 1
        and beta   == 2
    ):
        {ON}
        print(alpha)
''')
case("elif-header", '''
    alpha = beta = 1
    if alpha:
        print(alpha)
    {OFF}
    elif (
        alpha      == 1
        and beta   == 2
    ):
        {ON}
        print(beta)
''')
case("for-header", '''
    {OFF}
    for a, b in [
        (1,   "x"),
        (222, "y"),
    ]:
        {ON}
        print(a, b)
''')
case("nested-brackets", '''
    {OFF}
    TABLE = dict(
        first={
            "a":   1,
            "bbb": 2,
        },
    )
    {ON}
    print(TABLE)
''')
case("nested-in-block-middle", '''
    class A:
        {OFF}
        TABLE = dict(
            first={
                "a":   1,
                "bbb": 2,
            },
        )
        {ON}

        def f(self):
            return 1
''')
case("class-bases", '''
    {OFF}
    class A(
        object,
        metaclass = type,
    ):
        {ON}
        x = 1
''')
case("fences-inside-dict", '''
    CONFIG = {
        {OFF}
        "host":      "localhost",
        "port_name": "http",
        {ON}
    }
    print(CONFIG)
''')
case("fences-inside-call", '''
    connect(
        {OFF}
        host      = "localhost",
        port_name = "http",
        {ON}
    )
''')
case("fences-inside-def-params", '''
    def connect(
        {OFF}
        host:      str = "localhost",
        port_name: str = "http",
        {ON}
    ):
        return host, port_name
''')
# One-line compound statements.
case("oneline-if", '''
    x = y = 1
    {OFF}
    if x: print(y)
    {ON}
    print(x)
''')
case("oneline-if-in-block-last", '''
    def f(x, y):
        {OFF}
        if x: return y
        {ON}


    print(f)
''')
case("oneline-class", '''
    {OFF}
    class A: pass
    {ON}


    print(A)
''')
case("decorated-oneline", '''
    class A:
        {OFF}
        @property
        def name(self): return self._name
        {ON}

        def other(self):
            return 1
''')
case("decorated-oneline-module", '''
    import functools


    {OFF}
    @functools.lru_cache(maxsize=None)
    def f(x): return x
    {ON}


    print(f)
''')
case("try-pair", '''
    {OFF}
    try: import json
    except ImportError: json = None
    {ON}
    print(json)
''')
case("oneline-else-alone", '''
    x = 1
    if x:
        y = 2
    {OFF}
    else: y = 3
    {ON}
    print(y)
''')
case("oneline-with", '''
    {OFF}
    with open("a") as f: print(f)
    {ON}
    print(1)
''')

case("if-else-oneliners", '''
    x = 1
    {OFF}
    if x: y = 2
    else: y = 3
    {ON}
    print(y)
''')
case("except-header", '''
    try:
        import json
    {OFF}
    except (
        ImportError,     ValueError,
        AttributeError,  KeyError,
    ):
        {ON}
        json = None
''')
case("match-case", '''
    command = 1
    match command:
        {OFF}
        case {
            "a":   1,
            "bbb": 2,
        }:
            {ON}
            print(1)
        case _:
            pass
''')
case("decorated-class", '''
    import dataclasses


    {OFF}
    @dataclasses.dataclass
    class A: x: int = 1
    {ON}


    print(A)
''')
case("first-in-body", '''
    class A:
        {OFF}
        TABLE = {
            "a":   1,
            "bbb": 2,
        }
        {ON}
''')

case("oneline-if-then-else-block", '''
    x = 1
    {OFF}
    if x: y = 2
    {ON}
    else:
        y = 3
    print(y)
''')
case("oneline-try-then-except-block", '''
    {OFF}
    try: import json
    {ON}
    except ImportError:
        json = None
    print(json)
''')
case("oneline-after-block-else", '''
    x = 1
    if x:
        y = 2
    else:
        y = 3
    {OFF}
    while x: x -= 1
    {ON}
    print(y)
''')
case("async-def-oneline", '''
    {OFF}
    async def f(): return 1
    {ON}


    print(f)
''')

# Typed code: overloads whose body stands on the header line, protocols.
case("overload-module", '''
    from typing import overload


    {OFF}
    @overload
    def scale(
        value:          int,
        factor:         int = 1,
        clamp_to_range: bool = False,
    ) -> int: ...
    {ON}
    @overload
    def scale(value: float, factor: float = 1.0) -> float: ...
    def scale(value, factor=1, clamp_to_range=False):
        return value * factor
''')
case("overload-method", '''
    from typing import overload


    class Scaler:
        {OFF}
        @overload
        def scale(
            self,
            value:          int,
            clamp_to_range: bool = False,
        ) -> int: ...
        {ON}
        @overload
        def scale(self, value: float) -> float: ...
        def scale(self, value, clamp_to_range=False):
            return value
''')
case("protocol-oneliner", '''
    from typing import Protocol


    {OFF}
    class Sized(Protocol): ...
    {ON}


    print(Sized)
''')
case("def-header-docstring", '''
    class A:
        @property
        {OFF}
        def connect(
            self,
            host:      str = "localhost",
            port_name: str = "http",
        ) -> None:
            {ON}
            """Connect."""
            return None
''')
case("stub-class-body.pyi", '''
    class Point:
        {OFF}
        x:     int
        label: str
        {ON}
        def norm(self) -> float: ...

    class Other: ...
''')
case("stub-overloads.pyi", '''
    from typing import overload

    {OFF}
    @overload
    def scale(
        value:          int,
        factor:         int = 1,
        clamp_to_range: bool = False,
    ) -> int: ...
    {ON}
    @overload
    def scale(value: float, factor: float = 1.0) -> float: ...
''')


ONLY = [s for s in os.environ.get("SPELLINGS", "").split(",") if s]

# Trailing marks: each replaces `{M}` (after two spaces) on a statement's last line.
MARKS = {
    "zorbel-skip": "# zorbel  # fmt: skip",  # the one zorbel writes
    "aligned-skip": "# zorbel: aligned  # fmt: skip",
    "skip-zorbel": "# fmt: skip  # zorbel",
    "skip-zorbel1": "# fmt: skip # zorbel",
    "semicolon": "# zorbel: aligned; fmt: skip",
}

MARK_CASES = {}


def mark_case(name, text):
    MARK_CASES[name] = textwrap.dedent(text).lstrip("\n")


mark_case("dict", '''
    COLORS = {
        "red":       (255, 0,   0),
        "dark_blue": (0,   0,   139),
    }  {M}
''')
mark_case("one-liners", '''
    x   = 1  {M}
    yyy = 2  {M}
''')
mark_case("comment-two-spaces", '''
    width  = 640  # pixels  {M}
    height = 48  # pixels  {M}
''')
mark_case("comment-padded", '''
    width     = 640  # pixels  {M}
    max_depth = 16   # levels  {M}
''')
mark_case("def-header", '''
    def connect(
        host:    str,
        port_no: int = 80,
    ) -> None:  {M}
        return None
''')
mark_case("call", '''
    def f():
        call(
            alpha  = 1,
            be     = 2,
        )  {M}
''')
mark_case("if-header", '''
    if (
        aaaa  and
        b     or c
    ):  {M}
        pass
''')
mark_case("with-header", '''
    with open(
        "a",   "r"
    ) as f:  {M}
        pass
''')
mark_case("class-body", '''
    class A:
        xx: int   = 1  {M}
        yyyy: str = "a"  {M}
''')
mark_case("decorator", '''
    @decorate(
        aa  = 1,
        bbb = 2,
    )  {M}
    def g():
        return {
            "a":   1,
            "bbb": 2,
        }  {M}
''')
mark_case("elif-header", '''
    if a:
        pass
    elif (
        aaaa  and
        b     or c
    ):  {M}
        pass
''')
# Typed code: the mark on a line that holds a one-line body moves it.
mark_case("overload-oneliner-body", '''
    from typing import overload


    @overload
    def scale(
        value:          int,
        clamp_to_range: bool = False,
    ) -> int: ...  {M}
    @overload
    def scale(value: float) -> float: ...
    def scale(value, clamp_to_range=False):
        return value
''')
mark_case("def-oneliner", '''
    def f(x: int) -> int: ...  {M}
    def g(x: str) -> str: ...  {M}
''')
mark_case("protocol-oneliner", '''
    class P(Protocol): ...  {M}
''')
mark_case("if-oneliner", '''
    def f(x):
        if x: return  {M}
        return x
''')
mark_case("def-header-docstring", '''
    class A:
        @property
        def connect(
            self,
            host:      str = "localhost",
            port_name: str = "http",
        ) -> None:  {M}
            """Connect."""
            return None
''')
mark_case("stub-class-body.pyi", '''
    class Point:
        x:     int  {M}
        label: str  {M}
        def norm(self) -> float: ...

    class Other: ...
''')
mark_case("stub-def-header.pyi", '''
    def connect(
        host:      str = "localhost",
        port_name: str = "http",
    ) -> None: ...  {M}
    def other() -> None: ...
''')
mark_case("stub-module-assignments.pyi", '''
    ALPHA:      int  {M}
    BETA_GAMMA: str

    def f() -> None: ...
''')
mark_case("after-imports-blank-lines", '''
    import os

    host      = "localhost"  {M}
    port_name = "http"  {M}
    print(os.sep)
''')


def _file_name(case_name, variant):
    """A case named `*.pyi` is a stub file, which the formatters read in stub mode."""
    stem, dot, suffix = case_name.partition(".")
    return f"{stem}__{variant}.{suffix or 'py'}".replace("-", "_")


def mark_trials(want):
    root = Path("/tmp/zorbel-mark-trials")
    shutil.rmtree(root, ignore_errors=True)
    fmts = [f for f in want if Path(FORMATTERS[f][0]).exists()]
    results = {}
    for fmt in fmts:
        d = root / fmt
        d.mkdir(parents=True)
        files = {}
        for name, text in MARK_CASES.items():
            for mark, spelling in MARKS.items():
                p = d / _file_name(name, mark)
                src = text.replace("{M}", spelling)
                p.write_text(src)
                files[(name, mark)] = (p, src)
        subprocess.run(FORMATTERS[fmt] + [str(d)], check=False)
        for key, (p, src) in files.items():
            out = p.read_text()
            results[(fmt, *key)] = "kept" if out == src else "RESPACED"
    for mark, spelling in MARKS.items():
        print(f"\n== {mark}: {spelling}")
        print(f"{'case':28}" + "".join(f"{f:>12}" for f in fmts))
        for name in MARK_CASES:
            print(f"{name:28}" + "".join(f"{results[(f, name, mark)]:>12}" for f in fmts))


def render(text, spelling):
    off, on = SPELLINGS[spelling]
    out = []
    for line in text.splitlines():
        body = line.strip()
        if body in ("{OFF}", "{ON}"):
            indent = line[: len(line) - len(line.lstrip())]
            out.extend(indent + f for f in (off if body == "{OFF}" else on))
        else:
            out.append(line)
    return "\n".join(out) + "\n"


FORMATTERS = {
    "black26.12": [str(HERE / "venv-black26/bin/black"), "-q"],
    "black26.10": [str(HERE / "venv-black2610/bin/black"), "-q"],
    "black25.12": [str(HERE / "venv-black25/bin/black"), "-q"],
    "black25.1": [str(HERE / "venv-black251/bin/black"), "-q"],
    "black24": [str(HERE / "venv-black24/bin/black"), "-q"],
    "ruff": [str(HERE / "venv-ruff/bin/ruff"), "format", "--isolated", "-q"],
    "ruff0.8": [str(HERE / "venv-ruff08/bin/ruff"), "format", "--isolated", "-q"],
}


def region_lines(text, spelling):
    """The lines between the placeholders, fences excluded."""
    lines, inside = [], False
    for line in text.splitlines():
        body = line.strip()
        if body == "{OFF}":
            inside = True
        elif body == "{ON}":
            inside = False
        elif inside:
            lines.append(line)
    return lines


def verdict(source, output, text):
    if source == output:
        return "kept"
    region = region_lines(text, None)
    out = output.splitlines()
    # Region kept byte for byte as a run of lines?
    for i in range(len(out) - len(region) + 1):
        if out[i : i + len(region)] == region:
            return "region kept, fences/rest moved"
    return "RESPACED"


def main():
    if sys.argv[1:] == ["--setup"]:
        setup()
        return
    if sys.argv[1:2] == ["--marks"]:
        mark_trials(sys.argv[2:] or list(FORMATTERS))
        return
    want = sys.argv[1:] or list(FORMATTERS)
    root = Path("/tmp/zorbel-fence-trials")
    shutil.rmtree(root, ignore_errors=True)
    results = {}
    for fmt in want:
        if not Path(FORMATTERS[fmt][0]).exists():
            continue
        d = root / fmt
        d.mkdir(parents=True)
        files = {}
        for name, text in CASES.items():
            for spelling in SPELLINGS:
                if ONLY and spelling not in ONLY:
                    continue
                p = d / _file_name(name, spelling)
                src = render(text, spelling)
                p.write_text(src)
                files[(name, spelling)] = (p, src)
        subprocess.run(FORMATTERS[fmt] + [str(d)], check=False)
        for key, (p, src) in files.items():
            results[(fmt, *key)] = verdict(src, p.read_text(), CASES[key[0]])
    fmts = [f for f in want if Path(FORMATTERS[f][0]).exists()]
    for spelling in SPELLINGS:
        if ONLY and spelling not in ONLY:
            continue
        print(f"\n== {spelling}")
        print(f"{'case':28}" + "".join(f"{f:>12}" for f in fmts))
        for name in CASES:
            row = []
            for f in fmts:
                v = results[(f, name, spelling)]
                row.append({"kept": "kept", "RESPACED": "RESPACED"}.get(v, "moved"))
            print(f"{name:28}" + "".join(f"{c:>12}" for c in row))


if __name__ == "__main__":
    main()
