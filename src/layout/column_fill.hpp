// Filling a token out to the width of its column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorbel::layout {

// Spaces by which a spaced token of `length` bytes falls short of `width`;
// 0 when the width is not positive or the token is as long or longer.
inline std::size_t fill_count(std::int32_t width, std::size_t length) {
    const std::int64_t fill = static_cast<std::int64_t>(width) - static_cast<std::int64_t>(length);
    return width <= 0 || fill <= 0 ? 0 : static_cast<std::size_t>(fill);
}

// Appends the spaced token (`space` a one-space delimiter, then `token`)
// filled to `width` under the justification `code`: L fills after it, R
// before it, C splits the fill with the odd space after; in either case,
// and any other code fills nothing.
inline void append_filled(std::string& line, bool space, std::string_view token,
                          std::int32_t width, char code) {
    const std::size_t fill = fill_count(width, token.size() + (space ? 1 : 0));
    std::size_t before = 0;
    std::size_t after = 0;
    switch (static_cast<unsigned char>(code) & ~0x20u) {
        case 'L': after = fill; break;
        case 'R': before = fill; break;
        case 'C':
            before = fill / 2;
            after = fill - before;
            break;
        default: break;
    }
    line.append(before, ' ');
    if (space) line.push_back(' ');
    line.append(token);
    line.append(after, ' ');
}

}  // namespace zorbel::layout
