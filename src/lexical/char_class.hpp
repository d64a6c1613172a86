// Byte tests for Python source. They are ASCII-only and never depend on the
// process's locale; a byte of 0x80 or above counts as a letter so that
// identifiers written in UTF-8 (`café`, `π`) stay whole. Each test is one
// look-up in a table built at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <climits>

// A build configured with ZORBEL_UNSIGNED_CHAR must really have AArch64's
// unsigned plain char, or its tests prove nothing.
#if defined(ZORBEL_UNSIGNED_CHAR)
static_assert(CHAR_MIN == 0, "ZORBEL_UNSIGNED_CHAR is set but plain char is signed");
#endif

namespace zorbel::lexical {

namespace char_bits {
inline constexpr std::uint8_t kSpace = 1;   // space, tab, LF, VT, FF, CR
inline constexpr std::uint8_t kDigit = 2;   // 0-9
inline constexpr std::uint8_t kLetter = 4;  // a-z, A-Z, 0x80-0xFF
inline constexpr std::uint8_t kQuote = 8;   // " and '
inline constexpr std::uint8_t kUnderscore = 16;

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t bits = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') bits |= kSpace;
        if (c >= '0' && c <= '9') bits |= kDigit;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) bits |= kLetter;
        if (c == '"' || c == '\'') bits |= kQuote;
        if (c == '_') bits |= kUnderscore;
        t[static_cast<std::size_t>(c)] = bits;
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kTable = make_table();

inline bool has(unsigned char c, std::uint8_t bits) { return (kTable[c] & bits) != 0; }
}  // namespace char_bits

inline bool is_space(unsigned char c) { return char_bits::has(c, char_bits::kSpace); }

inline bool is_digit(unsigned char c) { return char_bits::has(c, char_bits::kDigit); }

inline bool is_letter(unsigned char c) { return char_bits::has(c, char_bits::kLetter); }

inline bool is_quote(unsigned char c) { return char_bits::has(c, char_bits::kQuote); }

// First byte of an identifier.
inline bool is_name_start(unsigned char c) {
    return char_bits::has(c, char_bits::kUnderscore | char_bits::kLetter);
}

// Later byte of an identifier.
inline bool is_name_char(unsigned char c) {
    return char_bits::has(c, char_bits::kUnderscore | char_bits::kLetter | char_bits::kDigit);
}

}  // namespace zorbel::lexical
