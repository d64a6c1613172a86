#!/usr/bin/env bash
# Builds the libFuzzer target over the C++ core with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs it for SECONDS (default 60) from the
# seed corpus in fuzz/corpus. Exits non-zero on any finding (crash, sanitizer
# report, failed property, leak, timeout or out-of-memory); its input is then in
# build/fuzz/artifacts/.
#
# Installs clang and its runtime from Debian's packages when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
out=build/fuzz
mkdir -p "$out/artifacts" "$out/corpus"

find_clang() {
    local c
    for c in clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14; do
        if command -v "$c" >/dev/null 2>&1; then
            echo "$c"
            return 0
        fi
    done
    return 1
}

# True when the compiler can link a fuzzer with both sanitizers.
can_fuzz() {
    local cxx="$1" probe="$out/probe"
    printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
        'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' > "$probe.cpp"
    "$cxx" -fsanitize=fuzzer,address,undefined "$probe.cpp" -o "$probe" >/dev/null 2>&1
}

cxx="$(find_clang || true)"
if [ -z "$cxx" ] || ! can_fuzz "$cxx"; then
    echo "fuzz: installing clang and its runtime (libFuzzer, sanitizers) from Debian's packages"
    sudo=""
    if [ "$(id -u)" != 0 ]; then sudo="sudo -n"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # The runtime libraries are in their own package from LLVM 14 on; older
    # releases ship them with clang itself.
    rt="$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)"
    pkgs=(clang)
    if [ -n "$rt" ] && apt-cache show "libclang-rt-$rt-dev" >/dev/null 2>&1; then
        pkgs+=("libclang-rt-$rt-dev")
    fi
    $sudo apt-get install -y -qq "${pkgs[@]}" >/dev/null
    cxx="$(find_clang)"
    can_fuzz "$cxx" || { echo "fuzz: $cxx cannot build a sanitized fuzzer" >&2; exit 1; }
fi

echo "fuzz: building with $("$cxx" --version | head -n 1)"
"$cxx" -std=c++17 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -Wpedantic \
    -Iinclude -Isrc src/*/*.cpp fuzz/fuzz_core.cpp -o "$out/fuzz_core"

# The repository's seeds stay as they are; what the run learns goes to build/.
echo "fuzz: running for ${seconds} s"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$out/fuzz_core" "$out/corpus" fuzz/corpus \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=8192 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/" 2>"$out/log" || {
    status=$?
    tail -n 80 "$out/log" >&2
    echo "fuzz: FINDING (exit $status); the input is in $out/artifacts/" >&2
    exit 1
}
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|INFO: Loaded|cov: .*(DONE|INITED)' "$out/log" || tail -n 5 "$out/log"
echo "fuzz: no findings in ${seconds} s"
