// The gaps between the tokens of a rebuilt line: how many spaces stand
// before each token, and whether a column's fill may go there. This is the
// one place where a style's spacing is decided.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "layout/block_emitter.hpp"
#include "zorbel/style.hpp"

namespace zorbel::layout {

// Sets, for each token i of `line`, spaces[i] to the number of spaces
// written before it (0 for token 0) and paddable[i] to 1 when a fill may go
// before it, 0 when the tokens on either side must stay as they are (they
// continue one Python token, or touch under the style).
//
// Spacing::Rebuilt: the class's spacing rules; every gap is paddable except
// inside a Python token, where the tokens touch.
//
// Spacing::Kept: the source's spacing class (touching stays touching, one or
// more spaces or tabs become one space), except at these anchors:
//   `,` `;`  touch the token before; one space after, unless a closing
//            bracket, a comment or the line end follows;
//   `:`      the same, when its innermost open bracket is not `[` and it
//            does not begin `:=`;
//   `=` and augmented assignments (`+=`, `**=`, ...) at bracket depth 0,
//            outside a lambda's parameters: one space on each side;
//   a comment after code: two spaces before it.
// Only gaps that hold a space are paddable, and no space ever goes inside a
// Python token. Bracket depth counts the brackets open where the line
// begins (line.brackets).
void token_gaps(const Style& style, const BlockLine& line, std::uint8_t* spaces,
                std::uint8_t* paddable, std::string& work);

// The line's body as its block would write it without any fill: the width
// of its tokens and of its gaps, under the style's widths.
std::size_t normalised_width(const Style& style, const BlockLine& line, std::uint8_t* spaces,
                             std::uint8_t* paddable, std::string& work);

}  // namespace zorbel::layout
