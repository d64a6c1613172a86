// The gaps between the tokens of a rebuilt line: how many spaces stand
// before each token, and whether a column's fill may go there. This is the
// one place where the spacing of a rebuilt line is decided (the anchors of
// the pep8 style's sections are spaced in anchor_cells).
#pragma once

#include <cstdint>

#include "layout/block_emitter.hpp"

namespace zorbel::layout {

// Sets, for each token i of `line`, spaces[i] to the number of spaces
// written before it (0 for token 0), by the class's spacing rules, and
// paddable[i] to 1 when a fill may go before it: every gap is paddable
// except inside a Python token, where the tokens touch.
void token_gaps(const BlockLine& line, std::uint8_t* spaces, std::uint8_t* paddable);

}  // namespace zorbel::layout
