#include <array>
#include <cstdint>
#include <string_view>

#include "lexical/token_class.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

// Operators that are written with a space on both sides.
bool is_operator(std::string_view token) {
    static const std::array<std::string_view, 26> operators = {
        "+",  "-",  "*",  "/",  "%",  "**", "//", "==", "!=", "<",  ">",  "<=", ">=",
        "=",  "->", "+=", "-=", "*=", "/=", "%=", "&",  "|",  "^",  ">>", "<<", "~",
    };
    if (token.empty() || token.size() > 2) return false;
    for (std::string_view op : operators) {
        if (token == op) return true;
    }
    return false;
}

bool is_one_of(std::string_view token, std::string_view a, std::string_view b, std::string_view c) {
    return token == a || token == b || token == c;
}

}  // namespace

TokenList PythonLineTokenizer::format_tokens(const TokenList& tokens) const {
    const std::size_t n = tokens.size();
    TokenList result;
    if (n == 0) return result;
    result.reserve(n);
    result.push_back(tokens[0]);

    const bool is_def = tokens[0] == "def";
    const bool is_lambda = tokens[0] == "lambda";
    bool in_parameters = is_lambda;
    std::int32_t paren_depth = 0;

    for (std::size_t i = 1; i < n; ++i) {
        const std::string& prev = tokens[i - 1];
        const std::string& cur = tokens[i];

        if (prev == "(") {
            ++paren_depth;
            if (is_def) in_parameters = true;
        } else if (prev == ")") {
            --paren_depth;
            if (is_def && paren_depth == 0) in_parameters = false;
        }
        if (is_lambda && cur == ":") in_parameters = false;

        bool space;
        if (in_parameters && (prev == "=" || cur == "=")) {
            space = false;
        } else if (is_operator(prev) || is_operator(cur)) {
            const bool sign = prev == "+" || prev == "-" || cur == "+" || cur == "-";
            space = !(paren_depth >= 2 && sign);
        } else if (is_one_of(prev, "(", "[", "{")) {
            space = false;
        } else if (is_one_of(cur, ")", "]", "}")) {
            space = false;
        } else if (is_one_of(cur, ",", ":", ";")) {
            space = false;
        } else if (cur == "(") {
            space = lexical::classify_token(prev) == TokenClass::Other;
        } else {
            space = true;
        }

        std::string spaced;
        spaced.reserve(cur.size() + 1);
        if (space) spaced.push_back(' ');
        spaced.append(cur);
        result.push_back(std::move(spaced));
    }
    return result;
}

}  // namespace zorbel
