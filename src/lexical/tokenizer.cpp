#include "lexical/tokenizer.hpp"

#include <vector>

#include "lexical/char_class.hpp"
#include "lexical/string_scan.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::lexical {

namespace {

// Length of the multi-character operator at the start of `rest`, 0 if none.
// The operators are "...", "==", "!=", "<=", ">=", "//", "**", "->", "+=",
// "-=", "*=", "/=", "%=", "&=", "|=", "^=", ">>" and "<<"; no two-character
// one is a prefix of another and "..." is the only three-character one, so
// the first byte picks at most two candidates and the match is the longest.
std::size_t multi_char_operator(std::string_view rest) {
    if (rest.size() < 2) return 0;
    const char a = rest[0];
    const char b = rest[1];
    switch (a) {
        case '.': return rest.size() >= 3 && b == '.' && rest[2] == '.' ? 3 : 0;
        case '=':
        case '!':
        case '+':
        case '%':
        case '&':
        case '|':
        case '^': return b == '=' ? 2 : 0;
        case '<':
        case '>':
        case '/':
        case '*': return b == '=' || b == a ? 2 : 0;
        case '-': return b == '=' || b == '>' ? 2 : 0;
        default: return 0;
    }
}

}  // namespace

std::size_t tokenize_views(std::string_view line, std::string_view* out, std::size_t max_tokens) {
    const std::size_t n = line.size();
    std::string_view* const first = out;
    // Every token takes at least one byte, so a line holds at most n.
    std::string_view* const last = out + (max_tokens < n ? max_tokens : n);
    std::size_t pos = 0;
    while (pos < n && out != last) {
        const unsigned char c = static_cast<unsigned char>(line[pos]);

        if (is_space(c)) {
            ++pos;
            continue;
        }
        if (c == '#') {
            *out++ = std::string_view(line.data() + pos, n - pos);
            return static_cast<std::size_t>(out - first);
        }

        std::size_t quote = n;
        if ((c == 'f' || c == 'F') && pos + 1 < n &&
            is_quote(static_cast<unsigned char>(line[pos + 1]))) {
            quote = pos + 1;
        } else if (is_quote(c)) {
            quote = pos;
        }
        if (quote != n) {
            const std::size_t end = scan_string_end(line, quote);
            *out++ = std::string_view(line.data() + pos, (end < n ? end : n) - pos);
            if (end >= n) return static_cast<std::size_t>(out - first);
            pos = end;
            continue;
        }

        std::size_t end = pos + 1;
        if (is_name_start(c)) {
            while (end < n && is_name_char(static_cast<unsigned char>(line[end]))) ++end;
        } else if (is_digit(c)) {
            while (end < n) {
                const unsigned char d = static_cast<unsigned char>(line[end]);
                if (!(is_digit(d) || d == '.' || d == 'e' || d == 'E' || d == '+' || d == '-')) break;
                ++end;
            }
        } else {
            const std::size_t op = multi_char_operator(line.substr(pos));
            if (op != 0) end = pos + op;
        }
        *out++ = std::string_view(line.data() + pos, end - pos);
        pos = end;
    }
    return static_cast<std::size_t>(out - first);
}

}  // namespace zorbel::lexical

namespace zorbel {

TokenList PythonLineTokenizer::tokenize(const std::string& line) const {
    std::vector<std::string_view> views(line.size());
    views.resize(lexical::tokenize_views(line, views.data()));
    return TokenList(views.begin(), views.end());
}

}  // namespace zorbel
