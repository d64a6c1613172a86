#include <array>
#include <string_view>

#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

// Compound-statement keywords that may open a line with its body on it.
const std::array<std::string_view, 7>& compound_keywords() {
    static const std::array<std::string_view, 7> keywords = {
        "if", "elif", "else", "for", "while", "def", "class",
    };
    return keywords;
}

}  // namespace

bool PythonLineTokenizer::is_oneline_statement(const TokenList& tokens) const {
    if (tokens.empty()) return false;
    bool opens = false;
    for (std::string_view keyword : compound_keywords()) {
        if (tokens[0] == keyword) {
            opens = true;
            break;
        }
    }
    if (!opens) return false;

    const std::size_t n = tokens.size();
    for (std::size_t j = 1; j < n; ++j) {
        if (tokens[j] != ":") continue;
        if (j == n - 1) return false;
        const std::string& body = tokens[j + 1];
        return body.empty() || body[0] != '#';
    }
    return false;
}

}  // namespace zorbel
