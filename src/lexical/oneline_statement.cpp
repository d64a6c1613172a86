/*
 * Answers from a line's tokens alone: the first must be one of seven keywords, and the first ":"
 * after it must be followed by a token that does not begin a comment.
 */
#include "lexical/oneline_statement.hpp"

#include <array>

#include "lexical/token_views.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::lexical {

namespace {

// Compound-statement keywords that may open a line with its body on it.
const std::array<std::string_view, 7>& compound_keywords() {
    // Built once on first use and shared by later calls.
    static const std::array<std::string_view, 7> keywords = {
        "if", "elif", "else", "for", "while", "def", "class",
    };
    return keywords;
}

}  // namespace

bool opens_oneline_statement(std::string_view token) {
    for (std::string_view keyword : compound_keywords()) {
        if (token == keyword) return true;
    }
    return false;
}

bool is_oneline_statement(const std::string_view* tokens, std::size_t n) {
    if (n == 0 || !opens_oneline_statement(tokens[0])) return false;

    for (std::size_t j = 1; j < n; ++j) {
        if (tokens[j] != ":") continue;
        // A ":" that ends the line leaves the body to the lines below.
        if (j == n - 1) return false;
        const std::string_view body = tokens[j + 1];
        // The empty test comes first because `body[0]` needs a byte to read.
        return body.empty() || body[0] != '#';
    }
    return false;
}

}  // namespace zorbel::lexical

namespace zorbel {

bool PythonLineTokenizer::is_oneline_statement(const TokenList& tokens) const {
    return lexical::is_oneline_statement(lexical::token_views(tokens).data(), tokens.size());
}

}  // namespace zorbel
