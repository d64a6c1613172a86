#include "lexical/tokenizer.hpp"

#include <array>

#include "lexical/char_class.hpp"
#include "lexical/string_scan.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::lexical {

namespace {

// Multi-character operators, tried in this order. "..." comes first and no
// two-character entry is a prefix of another, so the first match is the
// longest one.
const std::array<std::string_view, 18>& multi_char_operators() {
    static const std::array<std::string_view, 18> operators = {
        "...", "==", "!=", "<=", ">=", "//", "**", "->", "+=",
        "-=",  "*=", "/=", "%=", "&=", "|=", "^=", ">>", "<<",
    };
    return operators;
}

}  // namespace

void tokenize_views(std::string_view line, std::vector<std::string_view>& out) {
    const std::size_t n = line.size();
    std::size_t pos = 0;
    while (pos < n) {
        const unsigned char c = static_cast<unsigned char>(line[pos]);

        if (is_space(c)) {
            ++pos;
            continue;
        }
        if (c == '#') {
            out.push_back(line.substr(pos));
            return;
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
            out.push_back(line.substr(pos, end - pos));
            if (end >= n) return;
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
            const std::string_view rest = line.substr(pos);
            for (std::string_view op : multi_char_operators()) {
                if (rest.size() >= op.size() && rest.compare(0, op.size(), op) == 0) {
                    end = pos + op.size();
                    break;
                }
            }
        }
        out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
}

}  // namespace zorbel::lexical

namespace zorbel {

TokenList PythonLineTokenizer::tokenize(const std::string& line) const {
    std::vector<std::string_view> views;
    views.reserve(line.size() / 3 + 1);
    lexical::tokenize_views(line, views);
    return TokenList(views.begin(), views.end());
}

}  // namespace zorbel
