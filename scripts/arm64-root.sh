#!/usr/bin/env bash
# Prepares a private AArch64 root with Debian's arm64 PyPy and CPython 3.11 and
# their arm64 runtime libraries, for building and running under qemu-user, and
# prints the root's absolute path (the only line on standard output).
#
#   root="$(scripts/arm64-root.sh)"
#   qemu-aarch64 -L "$root" "$root/usr/bin/pypy3" -c 'import platform; print(platform.machine())'
#   qemu-aarch64 -L "$root" "$root/usr/bin/python3.11" -c '...'
#
# Headers for extension builds: "$root/usr/lib/pypy3*/include" (PyPy) and
# "$root/usr/include/python3.11" plus "$root/usr/include/aarch64-linux-gnu/python3.11" (CPython).
# The root also holds arm64 libstdc++ and libgcc, so modules built with
# aarch64-linux-gnu-g++ load in either interpreter.
#
# Environment:
#   ARM64_ROOT            the folder (default: build/arm64-root in the checkout)
#   ARM64_EXTRA_PACKAGES  more arm64 packages to unpack, with their dependencies
#
# Idempotent: a second run with the same package list only prints the path.
# The host's packages stay as they are: the arm64 packages are fetched with
# `apt-get download` (after `dpkg --add-architecture arm64` and `apt-get update`)
# and unpacked with `dpkg-deb -x`, never installed. When missing, qemu-user and
# g++-aarch64-linux-gnu are installed on the host with apt-get (needs root).
set -euo pipefail
cd "$(dirname "$0")/.."

root="${ARM64_ROOT:-build/arm64-root}"
mkdir -p "$root"
root="$(cd "$root" && pwd)"
packages=(pypy3:arm64 pypy3-lib:arm64 pypy3-dev
          python3.11-minimal:arm64 libpython3.11-stdlib:arm64 libpython3.11-dev:arm64
          libstdc++6:arm64 libgcc-s1:arm64 ${ARM64_EXTRA_PACKAGES:-})
stamp="$root/.packages"
log="$root.log"

say() { echo "arm64-root: $*" >&2; }

apt_updated=no
apt_update() {
    if [ "$apt_updated" = no ]; then
        apt-get update >>"$log" 2>&1 || { tail -n 20 "$log" >&2; return 1; }
        apt_updated=yes
    fi
}

# Host tools: the emulator and the cross compiler.
host_tools=()
command -v qemu-aarch64 >/dev/null 2>&1 || host_tools+=(qemu-user)
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || host_tools+=(g++-aarch64-linux-gnu)
if [ ${#host_tools[@]} -gt 0 ]; then
    say "installing ${host_tools[*]} (log: $log)"
    apt_update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${host_tools[@]}" </dev/null >>"$log" 2>&1 ||
        { tail -n 20 "$log" >&2; exit 1; }
fi

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ]; then
    echo "$root"
    exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    say "adding the arm64 architecture to dpkg (package lists only; nothing is installed)"
    dpkg --add-architecture arm64
    apt_updated=no
fi
# Lists for arm64 exist only after an update that followed --add-architecture.
if ! apt-cache show libc6:arm64 >/dev/null 2>&1; then
    apt_update
fi

# Every package the list needs, recursively; arm64 ones and architecture-
# independent ones (an amd64 name in the closure is a tool of the host's).
say "resolving ${packages[*]}"
mapfile -t names < <(
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${packages[@]}" 2>>"$log" |
    grep -v '^ ' | grep -v '^<' | sort -u
)
closure=()
plain=()
for name in "${names[@]}"; do
    case "$name" in
        *:arm64) closure+=("$name") ;;
        *:*) ;;
        *) plain+=("$name") ;;
    esac
done
# Of the names without an architecture, one query keeps those that are "all".
if [ ${#plain[@]} -gt 0 ]; then
    mapfile -t -O "${#closure[@]}" closure < <(
        apt-cache show --no-all-versions "${plain[@]}" 2>>"$log" |
        awk '/^Package:/ { name = $2 } /^Architecture: all$/ { print name }' | sort -u
    )
fi
[ ${#closure[@]} -gt 0 ] || { say "no packages resolved (log: $log)"; exit 1; }

debs="$root.debs"
mkdir -p "$debs"
say "downloading ${#closure[@]} packages into $debs"
(cd "$debs" && apt-get download "${closure[@]}" >>"$log" 2>&1) || { tail -n 20 "$log" >&2; exit 1; }

say "unpacking into $root"
rm -rf "$root"
mkdir -p "$root"
for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$root"
done

# Debian's pypy3 is a link into /usr/lib/pypy3.X; absolute links inside the
# root would point to the host, so make them relative.
find "$root" -type l | while read -r link; do
    target="$(readlink "$link")"
    case "$target" in
        /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$target")" "$link" ;;
    esac
done

# The root must run: a PyPy that says it is on aarch64.
machine="$(qemu-aarch64 -L "$root" "$root/usr/bin/pypy3" -c 'import platform; print(platform.machine())' 2>>"$log")" ||
    { say "pypy3 does not start under qemu-aarch64 (log: $log)"; exit 1; }
[ "$machine" = aarch64 ] || { say "pypy3 reports machine '$machine'"; exit 1; }
printf '%s' "${packages[*]}" >"$stamp"
say "ready: $root"
echo "$root"
