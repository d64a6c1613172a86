// Finding the next byte of interest in a line eight bytes at a time: most
// bytes of code, of string bodies and of indentation are of no interest to
// a scan and are passed over a whole word at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorbel::lexical {

namespace byte_search {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

inline std::uint64_t load_word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Nonzero when some byte of `w` equals `c`.
inline std::uint64_t has_byte(std::uint64_t w, unsigned char c) {
    const std::uint64_t x = w ^ (kOnes * c);
    return (x - kOnes) & ~x & kHighs;
}

}  // namespace byte_search

// First position from `i` on whose byte is `a` or `b`, or s.size().
inline std::size_t find_either(std::string_view s, std::size_t i, unsigned char a, unsigned char b) {
    using namespace byte_search;
    const std::size_t n = s.size();
    while (i + 8 <= n) {
        const std::uint64_t w = load_word(s.data() + i);
        if ((has_byte(w, a) | has_byte(w, b)) != 0) break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(s[i]) != a && static_cast<unsigned char>(s[i]) != b) {
        ++i;
    }
    return i;
}

// First position from `i` on whose byte is one of `a`, `b`, `c`, `d`, or s.size().
inline std::size_t find_any_of4(std::string_view s, std::size_t i, unsigned char a,
                                unsigned char b, unsigned char c, unsigned char d) {
    using namespace byte_search;
    const std::size_t n = s.size();
    while (i + 8 <= n) {
        const std::uint64_t w = load_word(s.data() + i);
        if ((has_byte(w, a) | has_byte(w, b) | has_byte(w, c) | has_byte(w, d)) != 0) break;
        i += 8;
    }
    while (i < n) {
        const unsigned char x = static_cast<unsigned char>(s[i]);
        if (x == a || x == b || x == c || x == d) break;
        ++i;
    }
    return i;
}

// First position from `i` on whose byte is neither a space nor a tab, or s.size().
inline std::size_t skip_spaces_and_tabs(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    while (i + 8 <= n && std::memcmp(s.data() + i, "        ", 8) == 0) i += 8;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

}  // namespace zorbel::lexical
