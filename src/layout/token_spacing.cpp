/*
 * Decides for each token whether one space goes before it, in a single left-to-right pass over
 * neighbouring pairs. The pass carries two pieces of state, the round-bracket depth and whether it
 * stands in a parameter list, and the first rule that fits a pair wins. format_tokens runs the
 * same pass and turns its flags into text.
 */
#include "layout/token_spacing.hpp"

#include <array>
#include <vector>

#include "lexical/token_class.hpp"
#include "lexical/token_views.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::layout {

namespace {

// Operators that are written with a space on both sides.
bool is_operator(std::string_view token) {
    static const std::array<std::string_view, 26> operators = {
        "+",  "-",  "*",  "/",  "%",  "**", "//", "==", "!=", "<",  ">",  "<=", ">=",
        "=",  "->", "+=", "-=", "*=", "/=", "%=", "&",  "|",  "^",  ">>", "<<", "~",
    };
    if (token.empty() || token.size() > 2) return false;
    // Every operator starts with one of these bytes; most tokens are rejected here.
    switch (token[0]) {
        case '+': case '-': case '*': case '/': case '%': case '=': case '!':
        case '<': case '>': case '&': case '|': case '^': case '~': break;
        default: return false;
    }
    for (std::string_view op : operators) {
        if (token == op) return true;
    }
    return false;
}

bool is_one_of(std::string_view token, std::string_view a, std::string_view b, std::string_view c) {
    return token == a || token == b || token == c;
}

}  // namespace

void token_delimiters(const std::string_view* tokens, std::size_t n, std::uint8_t* space) {
    // Returns before tokens[0] is read or space[0] written, since an empty line has neither.
    if (n == 0) return;
    space[0] = 0;

    const bool is_def = tokens[0] == "def";
    const bool is_lambda = tokens[0] == "lambda";
    bool in_parameters = is_lambda;
    std::int32_t paren_depth = 0;

    for (std::size_t i = 1; i < n; ++i) {
        const std::string_view prev = tokens[i - 1];
        const std::string_view cur = tokens[i];

        if (prev == "(") {
            ++paren_depth;
            if (is_def) in_parameters = true;
        } else if (prev == ")") {
            --paren_depth;
            // In `def f(a=(1, 2), b=3)` the inner bracket only brings the depth back to 1, so
            // `b=3` still counts as a parameter and stays tight.
            if (is_def && paren_depth == 0) in_parameters = false;
        }
        if (is_lambda && cur == ":") in_parameters = false;

        bool spaced;
        // Has to come before the operator rule, which would put spaces around `=`.
        if (in_parameters && (prev == "=" || cur == "=")) {
            spaced = false;
        } else if (is_operator(prev) || is_operator(cur)) {
            const bool sign = prev == "+" || prev == "-" || cur == "+" || cur == "-";
            // From the second round bracket on, signs are written tight: `(a + b)` keeps its
            // spaces, while the same sum at depth 2 becomes `((a+b))`.
            spaced = !(paren_depth >= 2 && sign);
        } else if (is_one_of(prev, "(", "[", "{")) {
            spaced = false;
        } else if (is_one_of(cur, ")", "]", "}")) {
            spaced = false;
        } else if (is_one_of(cur, ",", ":", ";")) {
            spaced = false;
        } else if (cur == "(") {
            spaced = lexical::classify_token(prev) == TokenClass::Other;
        } else {
            spaced = true;
        }
        space[i] = spaced ? 1 : 0;
    }
}

}  // namespace zorbel::layout

namespace zorbel {

// Each result token carries its own leading space, so appending them in order gives the spaced
// line.
TokenList PythonLineTokenizer::format_tokens(const TokenList& tokens) const {
    const std::size_t n = tokens.size();
    std::vector<std::uint8_t> space(n);
    layout::token_delimiters(lexical::token_views(tokens).data(), n, space.data());
    TokenList result(n);
    for (std::size_t i = 0; i < n; ++i) {
        result[i].reserve(tokens[i].size() + space[i]);
        if (space[i]) result[i].push_back(' ');
        result[i].append(tokens[i]);
    }
    return result;
}

}  // namespace zorbel
