// Trailing white space removal, shared by the joiner, the emitter and the driver.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lexical/char_class.hpp"

namespace zorbel::layout {

// `s` without its trailing space, tab, LF, VT, FF and CR bytes.
inline std::string_view rtrim_view(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 && lexical::is_space(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(0, end);
}

inline std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

// Removes the trailing white space of `s` that lies at or after `from`.
inline void rtrim_from(std::string& s, std::size_t from) {
    std::size_t end = s.size();
    while (end > from && lexical::is_space(static_cast<unsigned char>(s[end - 1]))) --end;
    s.resize(end);
}

}  // namespace zorbel::layout
