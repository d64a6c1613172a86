// String prefixes: which names before a quote make it a prefixed literal,
// and what the prefix makes of the literal.
#pragma once

#include <cstddef>
#include <string_view>

#include "lexical/char_class.hpp"

namespace zorbel::lexical {

// A string prefix that Python accepts: r, u, b, f, br, rb, fr, rf in any case.
inline bool is_string_prefix(std::string_view name) {
    auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    if (name.size() == 1) {
        const char a = lower(name[0]);
        return a == 'r' || a == 'u' || a == 'b' || a == 'f';
    }
    if (name.size() == 2) {
        const char a = lower(name[0]);
        const char b = lower(name[1]);
        return (a == 'r' && (b == 'b' || b == 'f')) || (b == 'r' && (a == 'b' || a == 'f'));
    }
    return false;
}

// What the prefix before a quote makes of the literal.
struct PrefixKind {
    bool fstring = false;  // f or F among the prefix letters
    bool raw = false;      // r or R among them
};

// The kind of the literal whose opening quote stands at `quote`: the name
// that ends right before it counts when it is a whole name and a prefix.
inline PrefixKind prefix_before(std::string_view line, std::size_t quote) {
    std::size_t j = quote;
    while (j > 0 && quote - j < 3 && is_name_char(static_cast<unsigned char>(line[j - 1]))) --j;
    PrefixKind kind;
    if (j == quote || (j > 0 && is_name_char(static_cast<unsigned char>(line[j - 1])))) return kind;
    const std::string_view name = line.substr(j, quote - j);
    if (!is_string_prefix(name)) return kind;
    for (const char c : name) {
        kind.fstring = kind.fstring || c == 'f' || c == 'F';
        kind.raw = kind.raw || c == 'r' || c == 'R';
    }
    return kind;
}

}  // namespace zorbel::lexical
