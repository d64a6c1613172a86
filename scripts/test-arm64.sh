#!/usr/bin/env bash
# AArch64, the platform zorbel is built for, tested from an x86_64 machine with
# Debian's cross compiler and qemu-user.
#
#   scripts/test-arm64.sh [STEP...] [-- PYTEST ARGS]
#
# Steps: core (1), module (2), module-unit (2 over the unit test files only,
# without the standard-library and bad-input files; what CI runs). Default:
# core module.
#
# core    Builds the core and tests/driver/reformat_files from the CMake target
#         list four times: for this machine and for aarch64, each with and
#         without -fsanitize=undefined. Each build reformats every .py file of
#         the running interpreter's standard library (the interpreter of
#         `make test`, or $PYTHON), in every style the core has and with both
#         fence settings; the aarch64 builds run under qemu-aarch64. Every
#         result must equal the native build's byte for byte, and no sanitizer
#         may report. Prints files compared and files that differ per build.
# module  Cross-builds _zorbel for Debian's arm64 PyPy (from the root of
#         scripts/arm64-root.sh) and runs, under qemu-aarch64, the test files
#         that exercise the module itself ($ARM64_TESTS, default below). Tests
#         that start a fresh interpreter start the same emulated PyPy through a
#         wrapper script. Arguments after `--` go to pytest.
#
# Installs qemu-user and g++-aarch64-linux-gnu with apt-get when missing.
# Everything is built in build/arm64/; exits non-zero on any difference,
# sanitizer report, build failure or failing test.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=build/arm64
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
CROSS_LIBS=/usr/aarch64-linux-gnu
UNIT_TESTS="tests/test_binding.py tests/test_byte_signedness.py tests/test_tokenize.py
tests/test_token_classes.py tests/test_oneline_statement.py tests/test_format_tokens.py
tests/test_join_tokens.py tests/test_reformat_lines.py tests/test_reformat_buffer.py"
ALL_TESTS="$UNIT_TESTS tests/test_corpus_lexical.py tests/test_corpus_reformat.py tests/test_bad_input.py"

say() { echo "test-arm64: $*"; }

ensure_host_tools() {
    local missing=()
    command -v qemu-aarch64 >/dev/null 2>&1 || missing+=(qemu-user)
    command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=(g++-aarch64-linux-gnu)
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]} (log: $OUT/apt.log)"
    if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; } \
        </dev/null >"$OUT/apt.log" 2>&1; then
        tail -n 20 "$OUT/apt.log" >&2
        return 1
    fi
}

# build NAME [CMAKE ARGS...]: the core and the drivers into $OUT/NAME.
build() {
    local name="$1"
    shift
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    if ! { cmake -S . -B "$OUT/$name" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
               -DZORBEL_BUILD_DRIVERS=ON -DZORBEL_WERROR=ON "$@" &&
           cmake --build "$OUT/$name" --target reformat_files --parallel 2; } >"$OUT/$name.build.log" 2>&1; then
        tail -n 30 "$OUT/$name.build.log" >&2
        say "$name: build failed (log: $OUT/$name.build.log)"
        return 1
    fi
}

# run NAME: the driver of build NAME over the file list; fails on a sanitizer report.
run_driver() {
    local name="$1" runner=()
    case "$name" in aarch64*) runner=(qemu-aarch64 -L "$CROSS_LIBS") ;; esac
    local start=$SECONDS rc=0
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "${runner[@]}" "$OUT/$name/reformat_files" "$OUT/stdlib-files.txt" "$OUT/$name.out" \
        2>"$OUT/$name.stderr" || rc=$?
    if [ "$rc" -ne 0 ] || grep -q "runtime error" "$OUT/$name.stderr"; then
        head -n 40 "$OUT/$name.stderr" >&2
        say "$name: the driver failed (exit $rc) or a sanitizer reported"
        return 1
    fi
    say "$name: ran in $((SECONDS - start)) s"
}

step_core() {
    ensure_host_tools || return 1
    local python="${PYTHON:-$(scripts/find-python.sh)}"
    "$python" - >"$OUT/stdlib-files.txt" <<'EOF'
import sys
sys.path.insert(0, "tests")
from safe_corpus import stdlib_files
print("\n".join(stdlib_files()))
EOF
    [ -s "$OUT/stdlib-files.txt" ] || { say "no standard library files found"; return 1; }
    local version
    version="$("$python" -c 'import platform; print(platform.python_version())')"
    say "core: the standard library of Python $version, $(wc -l <"$OUT/stdlib-files.txt") files"

    local toolchain=-DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/aarch64-linux-gnu.cmake"
    build native || return 1
    build native-ubsan -DZORBEL_UBSAN=ON || return 1
    build aarch64 "$toolchain" || return 1
    build aarch64-ubsan "$toolchain" -DZORBEL_UBSAN=ON || return 1
    # The aarch64 builds must have AArch64's plain char, unsigned.
    echo 'int main() { return (char)-1 < 0; }' >"$OUT/char.cpp"
    aarch64-linux-gnu-g++ "$OUT/char.cpp" -o "$OUT/char" || return 1
    qemu-aarch64 -L "$CROSS_LIBS" "$OUT/char" || { say "aarch64 build has a signed char"; return 1; }

    say "core: styles $("$OUT/native/reformat_files" --styles | paste -sd ' ')"
    local status=0 name
    for name in native native-ubsan aarch64 aarch64-ubsan; do
        run_driver "$name" || status=1
    done
    [ "$status" -eq 0 ] || return 1
    for name in native-ubsan aarch64 aarch64-ubsan; do
        "$python" scripts/compare-reformat-outputs.py "$OUT/native.out" "$OUT/$name.out" \
            "core, $name against native" || status=1
    done
    return $status
}

# step_module TEST-FILES [PYTEST ARGS...]
step_module() {
    local files="$1"
    shift
    ensure_host_tools || return 1
    local root
    root="$(scripts/arm64-root.sh)" || return 1
    local pypy="$root/usr/bin/pypy3"

    # The emulated PyPy, as a host program; also sys.executable under it (see
    # sitecustomize below), so that tests that start a fresh interpreter start
    # this one.
    mkdir -p "$OUT/bin" "$OUT/site" "$OUT/module"
    cat >"$OUT/bin/pypy3" <<EOF
#!/bin/sh
exec qemu-aarch64 -L "$root" "$pypy" "\$@"
EOF
    chmod +x "$OUT/bin/pypy3"

    local info ext include pyver describe
    info="$("$OUT/bin/pypy3" -c 'import sys, sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX")); print(sysconfig.get_paths()["include"]); print("%d.%d" % sys.version_info[:2]); import platform; v = sys.pypy_version_info; print(f"PyPy {v.major}.{v.minor}.{v.micro} (Python {platform.python_version()}) on {platform.machine()}")')" ||
        { say "the emulated PyPy does not start"; return 1; }
    ext="$(sed -n 1p <<<"$info")"
    include="$(sed -n 2p <<<"$info")"
    pyver="$(sed -n 3p <<<"$info")"
    describe="$(sed -n 4p <<<"$info")"
    [ -f "$include/Python.h" ] || { say "no Python.h in $include"; return 1; }

    # pybind11's headers and pytest, both platform-independent, from PyPI.
    local host
    host="$(scripts/find-python.sh)" || return 1
    if [ ! -f "$OUT/tools/pybind11/include/pybind11/pybind11.h" ]; then
        "$host" -m pip install --quiet --target "$OUT/tools" "pybind11>=2.13,<3" >"$OUT/pip.log" 2>&1 || { cat "$OUT/pip.log" >&2; return 1; }
    fi
    # pytest 8.4 and iniconfig 2.1 and later need Python 3.10 (not every index says so).
    local pytest_req=("pytest>=7")
    [ "$pyver" = 3.9 ] && pytest_req=("pytest>=7,<8.4" "iniconfig<2.1")
    if [ "$(cat "$OUT/site/.requirement" 2>/dev/null)" != "$pyver ${pytest_req[*]}" ]; then
        rm -rf "$OUT/site" && mkdir -p "$OUT/site"
        "$host" -m pip install --quiet --target "$OUT/site" --only-binary=:all: \
            --implementation pp --python-version "$pyver" --platform any "${pytest_req[@]}" >>"$OUT/pip.log" 2>&1 || { cat "$OUT/pip.log" >&2; return 1; }
        echo "$pyver ${pytest_req[*]}" >"$OUT/site/.requirement"
    fi
    cat >"$OUT/site/sitecustomize.py" <<'EOF'
import os
import sys

if os.environ.get("ZORBEL_EMULATED_PYTHON"):
    sys.executable = os.environ["ZORBEL_EMULATED_PYTHON"]
EOF

    # The core from the aarch64 build of step 1 (the same CMake targets), then
    # the module over it, as pybind11_add_module builds it.
    build aarch64 -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/aarch64-linux-gnu.cmake" || return 1
    local so="$OUT/module/_zorbel$ext"
    if [ ! -f "$so" ] || [ -n "$(find binding include "$OUT/aarch64/libzorbel_core.a" -newer "$so" | head -n 1)" ]; then
        rm -f "$OUT/module"/_zorbel*
        aarch64-linux-gnu-g++ -std=c++17 -O3 -DNDEBUG -fPIC -shared -fvisibility=hidden \
            -Wall -Wextra -Wpedantic -Werror \
            -Iinclude -Isrc -isystem "$OUT/tools/pybind11/include" -isystem "$include" \
            binding/module.cpp "$OUT/aarch64/libzorbel_core.a" -o "$so" || return 1
    fi
    cp python/_zorbel.pyi "$OUT/module/"

    local tests
    read -r -a tests <<<"$(echo ${ARM64_TESTS:-$files})"
    say "module: $so under emulated $describe"
    # qemu-user ignores the guest's RLIMIT_AS, so the bad-input cases that
    # rely on an address-space cap would really take gigabytes: left out.
    PYTHONPATH="$OUT/module:$OUT/site" ZORBEL_EMULATED_PYTHON="$OUT/bin/pypy3" \
        "$OUT/bin/pypy3" -m pytest -q -p no:cacheprovider \
        --deselect tests/test_bad_input.py::test_bad_input_heavy "${tests[@]}" "$@"
}

steps=()
pytest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        core|module|module-unit) steps+=("$1") ;;
        --) shift; pytest_args=("$@"); break ;;
        *) echo "test-arm64: unknown step '$1' (steps: core, module, module-unit)" >&2; exit 2 ;;
    esac
    shift
done
[ ${#steps[@]} -eq 0 ] && steps=(core module)

status=0
for step in "${steps[@]}"; do
    start=$SECONDS
    say "== $step"
    rc=0
    case "$step" in
        core) step_core || rc=1 ;;
        module) step_module "$ALL_TESTS" "${pytest_args[@]}" || rc=1 ;;
        module-unit) step_module "$UNIT_TESTS" "${pytest_args[@]}" || rc=1 ;;
    esac
    say "== $step: $([ $rc -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
    [ $rc -eq 0 ] || status=1
done
exit $status
