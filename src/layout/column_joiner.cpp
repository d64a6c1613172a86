#include <cstdint>

#include "layout/trim.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

// Appends `token` to `line`, padded with spaces to `width` bytes under the
// justification `code` (L, R or C in either case; anything else: no fill).
void append_filled(std::string& line, const std::string& token, std::int32_t width, char code) {
    const std::int64_t fill = static_cast<std::int64_t>(width) - static_cast<std::int64_t>(token.size());
    if (width <= 0 || fill <= 0) {
        line.append(token);
        return;
    }
    const auto spaces = static_cast<std::size_t>(fill);
    switch (static_cast<unsigned char>(code) & ~0x20u) {
        case 'L':
            line.append(token);
            line.append(spaces, ' ');
            break;
        case 'R':
            line.append(spaces, ' ');
            line.append(token);
            break;
        case 'C':
            line.append(spaces / 2, ' ');
            line.append(token);
            line.append(spaces - spaces / 2, ' ');
            break;
        default:
            line.append(token);
            break;
    }
}

}  // namespace

std::string PythonLineTokenizer::join_tokens(const TokenList& tokens,
                                             const std::vector<std::int32_t>& widths,
                                             const std::vector<char>& justifications,
                                             bool skip_formatting) const {
    TokenList formatted;
    if (!skip_formatting) formatted = format_tokens(tokens);
    const TokenList& spaced = skip_formatting ? tokens : formatted;

    const std::size_t n = spaced.size();
    const bool fill = !widths.empty() && widths.size() == n && !justifications.empty() &&
                      justifications.size() == n;

    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        if (fill) {
            append_filled(line, spaced[i], widths[i], justifications[i]);
        } else {
            line.append(spaced[i]);
        }
    }
    line.resize(layout::rtrim_view(line).size());
    return line;
}

}  // namespace zorbel
