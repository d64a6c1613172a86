/*
 * Writes the general spacing of a line first, then closes the gap at each join, so the order
 * matters.
 */
#include "layout/token_gaps.hpp"

#include "layout/token_spacing.hpp"

namespace zorbel::layout {

void token_gaps(const BlockLine& line, std::uint8_t* spaces, std::uint8_t* paddable) {
    const std::size_t n = line.token_count;
    token_delimiters(line.tokens, n, spaces);
    for (std::size_t i = 0; i < n; ++i) paddable[i] = 1;
    for (std::size_t j = 0; j < line.join_count; ++j) {
        const std::size_t i = line.joins[j];
        // Joins past the last token are ignored.
        if (i < n) {
            spaces[i] = 0;
            paddable[i] = 0;
        }
    }
}

}  // namespace zorbel::layout
