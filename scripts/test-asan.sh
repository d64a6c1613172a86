#!/usr/bin/env bash
# Builds the extension with AddressSanitizer and UndefinedBehaviorSanitizer
# (CMake option ZORBEL_SANITIZE=ON) into its own virtual environment and build
# directory, then runs the whole pytest suite under it. Any sanitizer report
# ends the run with an error.
#
#   scripts/test-asan.sh [core] [PYTEST ARGS...]
#
# `core` (what CI runs) leaves out the test files that spend their time in
# other processes (the command's end-to-end files, the language server, the
# real formatters, Neovim, mypy): the C++ work they do is the same `align`
# that the remaining files drive in-process, over the same inputs and the
# standard-library sample.
set -euo pipefail
cd "$(dirname "$0")/.."

selection=()
if [ "${1:-}" = core ]; then
    shift
    for f in test_cli_command test_cli_repository test_cli_robustness test_cli_formatters \
        test_cli_typing test_formatter_fences test_black_sample test_server_protocol \
        test_server_neovim test_import_version test_release_version test_align_corpus \
        test_build_wheels; do
        selection+=("--ignore=tests/$f.py")
    done
fi

venv="${ASAN_VENV:-.venv-asan}"
py="$venv/bin/python"
if [ ! -x "$py" ]; then
    "$(scripts/find-python.sh)" -m venv "$venv"
    "$py" -m pip install --quiet --upgrade pip
fi
"$py" -m pip install --quiet ".[test]" \
    --config-settings=cmake.define.ZORBEL_SANITIZE=ON \
    --config-settings=cmake.build-type=RelWithDebInfo \
    --config-settings=build-dir="build/asan-{wheel_tag}"

# The interpreter is not built with ASan, so its runtime must come first in the
# process: preload the one that the module links against.
module="$("$py" -c 'import importlib.util as u; print(u.find_spec("_zorbel").origin)')"
runtime="$(ldd "$module" | awk '/libasan|libclang_rt\.asan/ { print $3; exit }')"
if [ -z "$runtime" ]; then
    runtime="$("${CXX:-c++}" -print-file-name=libasan.so)"
fi
[ -f "$runtime" ] || { echo "test-asan: no ASan runtime found for $module" >&2; exit 1; }
# The interpreter does not link the C++ runtime, so ASan would find no
# __cxa_throw to forward to when the module throws: preload that too.
cxxrt="$(ldd "$module" | awk '/libstdc\+\+|libc\+\+\.so/ { print $3; exit }')"
echo "test-asan: $module with $runtime ${cxxrt}"

# The interpreter keeps objects alive until exit by design: no leak report.
# PYTHONMALLOC=malloc sends Python's own objects through ASan's allocator too.
LD_PRELOAD="$runtime${cxxrt:+ $cxxrt}" \
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:check_initialization_order=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
PYTHONMALLOC=malloc \
    "$py" -m pytest -q "${selection[@]}" "$@"
