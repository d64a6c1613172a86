#!/usr/bin/env bash
# Prints the path of a Python interpreter of the wanted version (default 3.10):
# $PYTHON if set, else a pythonX.Y on PATH that runs, else pyenv's.
set -euo pipefail
version="${1:-3.10}"
if [ -n "${PYTHON:-}" ] && [ "$version" = "3.10" ]; then
    echo "$PYTHON"
    exit 0
fi
if command -v "python$version" >/dev/null 2>&1 && "python$version" -c '' >/dev/null 2>&1; then
    command -v "python$version"
    exit 0
fi
if command -v pyenv >/dev/null 2>&1; then
    prefix="$(pyenv prefix "$version" 2>/dev/null || true)"
    if [ -n "$prefix" ] && [ -x "$prefix/bin/python$version" ]; then
        echo "$prefix/bin/python$version"
        exit 0
    fi
fi
echo "find-python: no Python $version found (set PYTHON)" >&2
exit 1
