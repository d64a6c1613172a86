// Byte tests for Python source. They are ASCII-only and never depend on the
// process's locale; a byte of 0x80 or above counts as a letter so that
// identifiers written in UTF-8 (`café`, `π`) stay whole.
#pragma once

#include <climits>

// A build configured with ZORBEL_UNSIGNED_CHAR must really have AArch64's
// unsigned plain char, or its tests prove nothing.
#if defined(ZORBEL_UNSIGNED_CHAR)
static_assert(CHAR_MIN == 0, "ZORBEL_UNSIGNED_CHAR is set but plain char is signed");
#endif

namespace zorbel::lexical {

inline bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

inline bool is_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

inline bool is_quote(unsigned char c) { return c == '"' || c == '\''; }

// First byte of an identifier.
inline bool is_name_start(unsigned char c) { return c == '_' || is_letter(c); }

// Later byte of an identifier.
inline bool is_name_char(unsigned char c) { return c == '_' || is_letter(c) || is_digit(c); }

}  // namespace zorbel::lexical
