"""Type information: the `_zorbel` stub and the typed `zorbel` package."""
from __future__ import annotations

import ast
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import _zorbel

pytest.importorskip("mypy")

ALLOWLIST = Path(__file__).with_name("stubtest_allowlist.txt")


def run_mypy_tool(module: str, *args: str, cwd: Path) -> subprocess.CompletedProcess:
    # An empty working folder, so that only installed files are seen.
    return subprocess.run(
        [sys.executable, "-m", module, *args],
        cwd=str(cwd),
        capture_output=True,
        text=True,
        timeout=600,
    )


def test_stubtest_finds_the_stub_consistent_with_the_module(tmp_path):
    result = run_mypy_tool(
        "mypy.stubtest", "_zorbel", "--allowlist", str(ALLOWLIST), cwd=tmp_path
    )
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Success" in result.stdout


def _installed_stub() -> Path:
    return Path(_zorbel.__file__).with_name("_zorbel.pyi")


def _render(function: ast.FunctionDef, owner: str) -> str:
    """The signature line pybind11 writes for a method of the stub."""
    args = function.args
    params = args.posonlyargs + args.args
    defaults = [None] * (len(params) - len(args.defaults)) + list(args.defaults)
    parts = []
    for param, default in zip(params, defaults):
        if param.arg == "self":
            parts.append(f"self: _zorbel.{owner}")
            continue
        text = f"{param.arg}: {ast.unparse(param.annotation)}"
        if default is not None:
            text += f" = {ast.unparse(default)}"
        parts.append(text)
    return f"{function.name}({', '.join(parts)}) -> {ast.unparse(function.returns)}"


def test_stub_signatures_match_the_module_exactly():
    # stubtest cannot read signatures from compiled methods; pybind11 writes
    # them as the first line of each method's doc string.
    tree = ast.parse(_installed_stub().read_text())
    classes = [node for node in tree.body if isinstance(node, ast.ClassDef)]
    assert {cls.name for cls in classes} == {
        name for name, value in vars(_zorbel).items() if isinstance(value, type)}
    for cls in classes:
        runtime_class = getattr(_zorbel, cls.name)
        functions = [node for node in cls.body if isinstance(node, ast.FunctionDef)]
        properties = {node.name for node in functions if node.decorator_list}
        methods = [node for node in functions if node.name not in properties]
        public = {name: value for name, value in vars(runtime_class).items()
                  if not name.startswith("_") or name == "__init__"}
        assert properties == {name for name, value in public.items()
                              if isinstance(value, property)}
        assert {m.name for m in methods} == set(public) - properties
        for method in methods:
            doc = getattr(runtime_class, method.name).__doc__
            assert doc.splitlines()[0] == _render(method, cls.name)
            # arguments pybind11 shows as arg0, arg1 are positional-only
            assert all(a.arg.startswith("arg") for a in method.args.posonlyargs[1:])
            assert not any(a.arg.startswith("arg") for a in method.args.args)


def test_mypy_accepts_correct_use_and_rejects_wrong_use(tmp_path):
    (tmp_path / "user.py").write_text(textwrap.dedent("""
        import _zorbel
        import zorbel

        tokenizer = _zorbel.PythonLineTokenizer()
        text: str = tokenizer.reformat_buffer("x = 1\\n", add_fmt_tag=True)
        tokens: list[str] = tokenizer.tokenize("x = 1")
        aligned: str = zorbel.align(text, fences=True)
    """))
    (tmp_path / "wrong.py").write_text(textwrap.dedent("""
        import _zorbel
        import zorbel

        _zorbel.PythonLineTokenizer().tokenize(arg0="x")
        zorbel.align("x = 1\\n", True)
    """))
    good = run_mypy_tool("mypy", "--strict", "user.py", cwd=tmp_path)
    assert good.returncode == 0, good.stdout
    bad = run_mypy_tool("mypy", "--strict", "wrong.py", cwd=tmp_path)
    assert bad.returncode == 1
    assert 'Unexpected keyword argument "arg0"' in bad.stdout
    assert "Too many positional arguments" in bad.stdout


def test_the_package_type_checks_strictly(tmp_path):
    result = run_mypy_tool("mypy", "--strict", "-p", "zorbel", cwd=tmp_path)
    assert result.returncode == 0, result.stdout
