"""Property: for every program generated from Python's grammar that compiles,
the reformatted program compiles to the same AST, with and without fences."""

from hypothesis import HealthCheck, given, settings
import pytest

# hypothesmith needs libcst, which has no wheel for PyPy and is not installed there.
hypothesmith = pytest.importorskip("hypothesmith")

import _zorbel
from safe_corpus import ast_dump as dump

tok = _zorbel.PythonLineTokenizer()


@pytest.mark.filterwarnings("ignore::SyntaxWarning")
@settings(
    max_examples=200,
    deadline=None,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.filter_too_much, HealthCheck.data_too_large],
)
@given(hypothesmith.from_grammar())
def test_generated_programs_keep_their_ast(source):
    reference = dump(source)
    if reference is None:
        return
    for add_fmt_tag in (False, True):
        output = tok.reformat_buffer(source, add_fmt_tag)
        assert dump(output) == reference, (add_fmt_tag, source, output)
