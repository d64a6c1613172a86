// Token classes, the Python keyword set and the token classifier.
#pragma once

#include <string_view>

#include "lexical/char_class.hpp"
#include "zorbel/types.hpp"

namespace zorbel::lexical {

// True when `token` is one of the 35 reserved words of Python 3.10.
bool is_keyword(std::string_view token);

// Puts any string into one of the four token classes.
inline TokenClass classify_token(std::string_view t) {
    const std::size_t n = t.size();
    if (n == 0) return TokenClass::Other;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    if (is_quote(c)) return TokenClass::String;
    if (n == 1) {
        if (is_name_start(c)) return TokenClass::Identifier;
        if (is_digit(c)) return TokenClass::Number;
        return TokenClass::Other;
    }
    if ((c == 'f' || c == 'F') && is_quote(static_cast<unsigned char>(t[1]))) {
        return TokenClass::String;
    }
    if (is_name_start(c)) {
        for (std::size_t i = 1; i < n; ++i) {
            if (!is_name_char(static_cast<unsigned char>(t[i]))) return TokenClass::Other;
        }
        return is_keyword(t) ? TokenClass::Other : TokenClass::Identifier;
    }
    if (is_digit(c)) return TokenClass::Number;
    return TokenClass::Other;
}

}  // namespace zorbel::lexical
