"""A module that wraps PythonLineTokenizer using pybind11"""

class LineScanner:
    def __init__(self) -> None: ...
    def scan(self, line: str) -> tuple[bool, bool]:
        """Read one line (without its line feed) from where the text stands and move past it; returns (begins_in_string, ends_in_string)."""
    @property
    def at_statement_start(self) -> bool:
        """Whether the next line begins a statement: outside any string, bracket and continued line."""
    @property
    def depth(self) -> int:
        """How many brackets are open."""

class PythonLineTokenizer:
    def __init__(self) -> None: ...
    def tokenize(self, arg0: str, /) -> list[str]:
        """Tokenize a single line of Python code"""
    def format_tokens(self, arg0: list[str], /) -> list[str]:
        """Format tokens by prepending delimiters based on Black-like spacing heuristics"""
    def join_tokens(
        self,
        tokens: list[str],
        widths: list[int] = [],
        justifications: list[str] = [],
        skip_formatting: bool = False,
    ) -> str:
        """Join tokens into a valid Python code line using Black-like heuristics."""
    def tokens_match(self, arg0: list[str], arg1: list[str], /) -> bool:
        """Compare two token vectors using wildcards for identifiers, strings, and numerics"""
    def is_oneline_statement(self, tokens: list[str]) -> bool:
        """Check if a line is an oneline statement"""
    def reformat_buffer(
        self, code: str, add_fmt_tag: bool = False, debug: bool = False
    ) -> str:
        """Reformat a code buffer, aligning lines of the same shape into columns."""
    def reformat_lines(
        self, lines: list[str], add_fmt_tag: bool = False, debug: bool = False
    ) -> list[str]:
        """Reformat a list of lines, aligning lines of the same shape into columns."""

def align(
    code: str,
    *,
    fences: bool | None = False,
    style: str = "pep8",
    fence_style: str = "module",
    line_ranges: list[tuple[int, int]] | None = None,
    line_length: int = 88,
    fence_min_lines: int = 1,
    align: list[str] | None = None,
) -> str:
    """Align the similar lines of a Python source text into columns."""

def verify_tokens(
    source: str | bytes, result: str | bytes, *, target_version: str | None = None
) -> tuple[str, int, int, str]:
    """Whether result is the same program as source, from their tokens, under
    every Python from target_version (None: py38) to 3.14:
    ('same' | 'different' | 'undecided', source_line, result_line, detail)."""

def python_tokens(code: str | bytes, *, target_version: str = "py312") -> list[tuple[str, str, int]]:
    """The tokens of code as (kind, text, line), read by the check's own tokenizer."""

def token_error(code: str | bytes, *, target_version: str = "py312") -> tuple[int, str] | None:
    """(line, message) where the check's tokenizer cannot read code, or None."""
