/*
 * Tells whether a token is a reserved word by comparing it only with the words of its own length.
 * The word table is grouped by length and a second table holds where each group starts, so adding
 * or removing a word means changing both.
 */
#include <array>
#include <string_view>

#include "lexical/token_class.hpp"

namespace zorbel::lexical {

namespace {

// The 35 reserved words of Python 3.10, shortest first.
const std::array<std::string_view, 35>& python_keywords() {
    static const std::array<std::string_view, 35> keywords = {
        "as",     "if",     "in",     "is",       "or",                                   // 2
        "and",    "def",    "del",    "for",      "not",      "try",                      // 3
        "None",   "True",   "elif",   "else",     "from",     "pass",    "with",          // 4
        "False",  "async",  "await",  "break",    "class",    "raise",   "while", "yield", // 5
        "assert", "except", "global", "import",   "lambda",   "return",                   // 6
        "finally",                                                                       // 7
        "continue", "nonlocal",                                                          // 8
    };
    return keywords;
}

// Where the keywords of each length start in the table; index 9 is the end.
constexpr std::array<unsigned char, 10> kLengthStart = {0, 0, 0, 5, 11, 18, 26, 32, 33, 35};

}  // namespace

bool is_keyword(std::string_view token) {
    const std::size_t n = token.size();
    // Also keeps both indexes into kLengthStart, n and n + 1, within its ten entries.
    if (n < 2 || n > 8) return false;
    const auto& keywords = python_keywords();
    // A token of 6 bytes is compared with entries 26 to 31 only. The comparison is case-sensitive:
    // `None` matches, `none` does not.
    for (std::size_t k = kLengthStart[n]; k < kLengthStart[n + 1]; ++k) {
        if (keywords[k][0] == token[0] && keywords[k] == token) return true;
    }
    return false;
}

}  // namespace zorbel::lexical
