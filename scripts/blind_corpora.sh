#!/usr/bin/env bash
# Fetches the three corpora of the blind layout reviews into build/corpora/
# (never committed), keeping only .py files:
#
#   packages/  released sdists, test suites included, of well-known packages
#              written by hand (no code formatter) or in a mixed style
#   stdlib/    CPython 3.12's Lib/ as shipped, without its test folders
#   black/     released sdists of well-known Black-formatted packages
#
#   scripts/blind_corpora.sh [packages|stdlib|black ...]   (default: all three)
#
# Versions are pinned; the sdists are downloaded from PyPI with pip into
# build/corpora/sdists/ (kept, so a second run downloads nothing) and their
# sha256 sums checked against scripts/blind_corpora.sha256. A corpus folder
# is made anew on every run. PYTHON names the interpreter whose pip downloads.
set -euo pipefail
cd "$(dirname "$0")/.."
root=build/corpora
sdists="$root/sdists"
python="${PYTHON:-$(scripts/find-python.sh 3.10)}"
SUMS=scripts/blind_corpora.sha256  # the sdists' sums, as first downloaded

# Hand-written or mixed style: releases from before any of them ran a formatter.
PACKAGES=(
    requests==2.25.1
    Jinja2==2.10.3
    Werkzeug==0.14.1
    click==7.0
    simplejson==3.19.2
    docutils==0.20.1
    pyparsing==2.4.7
    six==1.16.0
    Pygments==2.7.4
    bottle==0.12.25
    pycparser==2.21
)

# Black-formatted (or formatted by a Black-compatible formatter).
BLACK=(
    attrs==23.2.0
    httpx==0.27.0
    rich==13.7.1
    starlette==0.37.2
    trio==0.25.0
    flask==3.0.2
    Django==5.0.1
    fastapi==0.109.0
    pydantic==2.5.3
)

fetch() {  # NAME==VERSION: the sdist's path, downloaded when missing and checked
    local requirement="$1" name="${1%%==*}" version="${1##*==}" found want got
    mkdir -p "$sdists"
    found="$(find_sdist "$name" "$version")"
    if [ -z "$found" ]; then
        "$python" -m pip download --quiet --no-deps --no-binary "$name" -d "$sdists" "$requirement" >&2
        found="$(find_sdist "$name" "$version")"
    fi
    [ -n "$found" ] || { echo "blind_corpora: no sdist for $requirement" >&2; exit 1; }
    want="$(awk -v f="$(basename "$found")" '$2 == f {print $1}' "$SUMS")"
    got="$(sha256sum "$found" | cut -d' ' -f1)"
    if [ "$want" != "$got" ]; then
        echo "blind_corpora: $found: sha256 $got, expected ${want:-none in $SUMS}" >&2
        exit 1
    fi
    echo "$found"
}

find_sdist() {  # NAME VERSION: the path of a downloaded sdist, or nothing
    local lower
    lower="$(echo "$1" | tr 'A-Z-' 'a-z_')"
    for f in "$sdists"/*; do
        [ -e "$f" ] || continue
        local base
        base="$(basename "$f" | tr 'A-Z-' 'a-z_')"
        case "$base" in
            "${lower}_$2.tar.gz" | "${lower}_$2.zip") echo "$f"; return ;;
        esac
    done
}

unpack_py() {  # SDIST DEST: the sdist's .py files under DEST/NAME-VERSION/
    local sdist="$1" dest="$2" tmp
    tmp="$(mktemp -d)"
    case "$sdist" in
        *.zip) "$python" -m zipfile -e "$sdist" "$tmp" ;;
        *) tar -xzf "$sdist" -C "$tmp" ;;
    esac
    (cd "$tmp" && find . -type f -name '*.py' -print0) |
        while IFS= read -r -d '' f; do
            mkdir -p "$dest/$(dirname "$f")"
            cp "$tmp/$f" "$dest/$f"
        done
    rm -rf "$tmp"
}

sdist_corpus() {  # NAME SPEC...: build/corpora/NAME from the sdists of SPEC...
    local name="$1"
    shift
    rm -rf "${root:?}/$name"
    mkdir -p "$root/$name"
    for requirement in "$@"; do
        local sdist
        sdist="$(fetch "$requirement")"
        unpack_py "$sdist" "$root/$name"
    done
}

stdlib_corpus() {
    local py312 lib
    py312="$(scripts/find-python.sh 3.12)"
    lib="$("$py312" -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')"
    rm -rf "${root:?}/stdlib"
    mkdir -p "$root/stdlib"
    # Test folders left out: lib2to3's hold Python 2 files on purpose, and the
    # main test folder would outweigh the library itself. So is the build's
    # configuration dump, written by a program, not by hand.
    (cd "$lib" && find . \( -name site-packages -o -name test -o -name tests -o -name idle_test \
        -o -name __pycache__ \) -prune -o -type f -name '*.py' ! -name '_sysconfigdata_*' -print0) |
        while IFS= read -r -d '' f; do
            mkdir -p "$root/stdlib/$(dirname "$f")"
            cp "$lib/$f" "$root/stdlib/$f"
        done
    "$py312" -c 'import sys; print(sys.version.split()[0])' > "$root/stdlib.version"
}

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(packages stdlib black)
for corpus in "${wanted[@]}"; do
    case "$corpus" in
        packages) sdist_corpus packages "${PACKAGES[@]}" ;;
        black) sdist_corpus black "${BLACK[@]}" ;;
        stdlib) stdlib_corpus ;;
        *) echo "blind_corpora: unknown corpus $corpus (packages, stdlib, black)" >&2; exit 2 ;;
    esac
    count="$(find "$root/$corpus" -name '*.py' | wc -l)"
    lines="$(find "$root/$corpus" -name '*.py' -print0 | xargs -0 cat | wc -l)"
    echo "$corpus: $count files, $lines lines in $root/$corpus"
done
