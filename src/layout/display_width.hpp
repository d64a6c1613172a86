// How many columns a piece of UTF-8 text takes on screen, and the width
// function a style fills its columns by.
#pragma once

#include <cstddef>
#include <string_view>

#include "zorbel/style.hpp"

namespace zorbel::layout {

// Display columns of `text`: a code point counts 1, an East Asian wide or
// fullwidth one 2, a combining mark or a zero-width character 0. A byte that
// does not begin a well-formed UTF-8 sequence counts 1.
std::size_t display_width(std::string_view text);

// The width of `text` under `widths`: its bytes or its display columns.
inline std::size_t text_width(Widths widths, std::string_view text) {
    return widths == Widths::Bytes ? text.size() : display_width(text);
}

}  // namespace zorbel::layout
