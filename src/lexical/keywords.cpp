#include <string>
#include <unordered_set>

#include "lexical/token_class.hpp"

namespace zorbel::lexical {

namespace {

const std::unordered_set<std::string_view>& python_keywords() {
    static const std::unordered_set<std::string_view> keywords = {
        "False",  "None",     "True",    "and",    "as",       "assert", "async",
        "await",  "break",    "class",   "continue", "def",    "del",    "elif",
        "else",   "except",   "finally", "for",    "from",     "global", "if",
        "import", "in",       "is",      "lambda", "nonlocal", "not",    "or",
        "pass",   "raise",    "return",  "try",    "while",    "with",   "yield",
    };
    return keywords;
}

}  // namespace

bool is_keyword(std::string_view token) {
    // No keyword is shorter than 2 or longer than 8 bytes.
    if (token.size() < 2 || token.size() > 8) return false;
    return python_keywords().count(token) != 0;
}

}  // namespace zorbel::lexical
