/*
 * Builds one line from its tokens by first flagging which take a space before them, then appending
 * each, padded to its column where widths apply.
 */
#include <cstdint>

#include "layout/column_fill.hpp"
#include "layout/token_spacing.hpp"
#include "layout/trim.hpp"
#include "lexical/token_views.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

std::string PythonLineTokenizer::join_tokens(const TokenList& tokens,
                                             const std::vector<std::int32_t>& widths,
                                             const std::vector<char>& justifications,
                                             bool skip_formatting) const {
    const std::size_t n = tokens.size();
    // Stays all zero under skip_formatting, so only fill can then separate tokens.
    std::vector<std::uint8_t> space(n, 0);
    if (!skip_formatting) {
        layout::token_delimiters(lexical::token_views(tokens).data(), n, space.data());
    }
    // A count mismatch in either list turns padding off for the whole line.
    const bool fill = !widths.empty() && widths.size() == n && !justifications.empty() &&
                      justifications.size() == n;

    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        if (fill) {
            // The delimiter counts toward the width: a spaced "ab" at width 5 gets two fill
            // spaces.
            layout::append_filled(line, space[i] != 0, tokens[i], widths[i], justifications[i]);
        } else {
            if (space[i]) line.push_back(' ');
            line.append(tokens[i]);
        }
    }
    // Drops fill left after the last token.
    line.resize(layout::rtrim_view(line).size());
    return line;
}

}  // namespace zorbel
