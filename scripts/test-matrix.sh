#!/usr/bin/env bash
# Builds zorbel and runs the whole pytest suite under each target, each in its
# own virtual environment, then prints one line per target: target, interpreter,
# version, passed and failed counts, and a closing total.
#
#   scripts/test-matrix.sh [TARGET...]      (default: every target)
#
# Targets:
#   3.10 3.11 3.12 3.13  CPython from $PYTHON / PATH / pyenv (scripts/find-python.sh);
#                        3.10 uses .venv, the venv of `make test`, the others .venv-X.Y
#   pypy                 Debian's pypy3 in .venv-pypy; installs pypy3, pypy3-dev and
#                        pypy3-venv with apt-get when pypy3 is missing
#   unsigned             CPython 3.10 build with -funsigned-char (plain char as on
#                        AArch64) in .venv-unsigned, built in its own build directory
#
# Build logs, pytest output and junit files go to build/matrix/. Exits non-zero when any target fails
# to build or has a failing test.
set -uo pipefail
cd "$(dirname "$0")/.."

ALL_TARGETS=(3.10 3.11 3.12 3.13 pypy unsigned)
OUT=build/matrix
mkdir -p "$OUT"

# Debian's PyPy (Python 3.9 on Debian 12, 3.11 on Debian 13).
ensure_pypy() {
    if command -v pypy3 >/dev/null 2>&1 && pypy3 -c 'import venv' >/dev/null 2>&1 &&
        [ -n "$(pypy3 -c 'import sysconfig; print(sysconfig.get_config_var("INCLUDEPY") or "")')" ] &&
        [ -f "$(pypy3 -c 'import sysconfig; print(sysconfig.get_config_var("INCLUDEPY"))')/Python.h" ]; then
        return 0
    fi
    echo "== pypy: installing Debian's pypy3, pypy3-dev, pypy3-venv (log: $OUT/apt.log)" >&2
    if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y pypy3 pypy3-dev pypy3-venv; } \
        </dev/null >"$OUT/apt.log" 2>&1; then
        tail -n 20 "$OUT/apt.log" >&2
        return 1
    fi
}

# Sets: interp, venv, extra (array of pip arguments).
configure() {
    extra=()
    case "$1" in
        3.10)
            interp="$(scripts/find-python.sh 3.10)" || return 1
            venv=.venv ;;
        3.1[1-9])
            interp="$(scripts/find-python.sh "$1")" || return 1
            venv=".venv-$1" ;;
        pypy)
            ensure_pypy || return 1
            interp="$(command -v pypy3)"
            venv=.venv-pypy ;;
        unsigned)
            interp="$(scripts/find-python.sh 3.10)" || return 1
            venv=.venv-unsigned
            # Its own build directory, so the option never leaks into the
            # plain 3.10 build's CMake cache (and back).
            extra=(-C cmake.define.ZORBEL_UNSIGNED_CHAR=ON -C "build-dir=build/unsigned-{wheel_tag}") ;;
        *)
            echo "test-matrix: unknown target '$1' (known: ${ALL_TARGETS[*]})" >&2
            return 1 ;;
    esac
}

# Builds and installs the package with its test extra into the target's venv.
build_target() {
    local target="$1"
    if [ ! -x "$venv/bin/python" ]; then
        "$interp" -m venv "$venv" || return 1
        "$venv/bin/python" -m pip install --quiet --upgrade pip || return 1
    elif ! "$venv/bin/python" -m pip --version >/dev/null 2>&1; then
        # `make demo` makes .venv without pip.
        "$venv/bin/python" -m ensurepip --default-pip >/dev/null || return 1
        "$venv/bin/python" -m pip install --quiet --upgrade pip || return 1
    fi
    "$venv/bin/python" -m pip install --quiet ".[test]" "${extra[@]}" || return 1
    if [ "$target" = unsigned ]; then
        # The flag must have reached the compiler.
        grep -rqs -- -funsigned-char build/unsigned-*/build.ninja build/unsigned-*/CMakeFiles/*/flags.make ||
            { echo "test-matrix: -funsigned-char not found in the unsigned build" >&2; return 1; }
    fi
}

# Prints "<tests> <failures> <errors> <skipped>" from a junit xml file.
junit_counts() {
    "$venv/bin/python" - "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
suites = [root] if root.tag == "testsuite" else root.findall("testsuite")
tot = [0, 0, 0, 0]
for s in suites:
    for i, key in enumerate(("tests", "failures", "errors", "skipped")):
        tot[i] += int(s.get(key, 0))
print(*tot)
EOF
}

describe_interp() {
    "$venv/bin/python" -c '
import platform, sys
impl = platform.python_implementation()
ver = platform.python_version()
if impl == "PyPy":
    v = sys.pypy_version_info
    print(f"PyPy {v.major}.{v.minor}.{v.micro} (Python {ver})")
else:
    print(f"{impl} {ver}")'
}

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${ALL_TARGETS[@]}")

lines=()
total_passed=0
total_failed=0
status=0
for target in "${targets[@]}"; do
    interp=""
    log="$OUT/$target.log"
    xml="$OUT/$target.xml"
    rm -f "$xml"
    start=$SECONDS
    echo "== $target: build"
    if ! configure "$target" || ! build_target "$target" >"$log" 2>&1; then
        [ -s "$log" ] && grep -v "^WARNING: Location 'file:" "$log" | tail -n 30
        lines+=("$(printf '%-9s %-32s build failed (log: %s)' "$target" "${interp:-?}" "$log")")
        total_failed=$((total_failed + 1))
        status=1
        continue
    fi
    echo "== $target: pytest"
    "$venv/bin/python" -m pytest -q -p no:cacheprovider --junitxml="$xml" 2>&1 | tee "$OUT/$target.pytest.log"
    rc=${PIPESTATUS[0]}
    secs=$((SECONDS - start))
    if [ ! -f "$xml" ]; then
        lines+=("$(printf '%-9s %-32s pytest did not run (exit %d)' "$target" "$(describe_interp)" "$rc")")
        total_failed=$((total_failed + 1))
        status=1
        continue
    fi
    read -r tests failures errors skipped <<<"$(junit_counts "$xml")"
    passed=$((tests - failures - errors - skipped))
    failed=$((failures + errors))
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    if [ "$rc" -ne 0 ] || [ "$tests" -eq 0 ]; then status=1; fi
    lines+=("$(printf '%-9s %-32s %4d passed, %d failed, %d skipped  (%ds)' \
        "$target" "$(describe_interp)" "$passed" "$failed" "$skipped" "$secs")")
done

echo
echo "== test matrix"
printf '%s\n' "${lines[@]}"
echo "matrix: $total_passed passed, $total_failed failed"
exit $status
