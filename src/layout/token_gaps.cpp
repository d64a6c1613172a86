#include "layout/token_gaps.hpp"

#include "layout/display_width.hpp"
#include "layout/token_spacing.hpp"
#include "lexical/open_brackets.hpp"

namespace zorbel::layout {

namespace {

bool is_closing(std::string_view t) { return t == ")" || t == "]" || t == "}"; }

bool is_comment(std::string_view t) { return !t.empty() && t[0] == '#'; }

// Single-token augmented assignments; `**=`, `//=`, `>>=`, `<<=` and `@=`
// are two tokens whose `=` continues the Python token.
bool is_augmented_assignment(std::string_view t) {
    if (t.size() != 2 || t[1] != '=') return false;
    switch (t[0]) {
        case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^':
            return true;
        default:
            return false;
    }
}

void rebuilt_gaps(const BlockLine& line, std::uint8_t* spaces, std::uint8_t* paddable) {
    const std::size_t n = line.token_count;
    token_delimiters(line.tokens, n, spaces);
    for (std::size_t i = 0; i < n; ++i) paddable[i] = 1;
    for (std::size_t j = 0; j < line.join_count; ++j) {
        const std::size_t i = line.joins[j];
        if (i < n) {
            spaces[i] = 0;
            paddable[i] = 0;
        }
    }
}

void kept_gaps(const BlockLine& line, std::uint8_t* spaces, std::uint8_t* paddable,
               std::string& joined) {
    const std::size_t n = line.token_count;
    const std::string_view* t = line.tokens;
    if (n == 0) return;

    // joined[i] != 0: token i continues the Python token of token i - 1.
    joined.assign(n + 1, 0);
    for (std::size_t j = 0; j < line.join_count; ++j) {
        if (line.joins[j] < n) joined[line.joins[j]] = 1;
    }
    spaces[0] = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const char* prev_end = t[i - 1].data() + t[i - 1].size();
        spaces[i] = t[i].data() != prev_end ? 1 : 0;
    }
    auto set = [&](std::size_t i, std::uint8_t v) {
        if (i >= 1 && i < n && joined[i] == 0) spaces[i] = v;
    };
    // After an anchor: one space, unless a closing bracket or a comment
    // follows (a comment has its own rule) or the line ends.
    auto space_after = [&](std::size_t i) {
        if (i + 1 < n && !is_closing(t[i + 1]) && !is_comment(t[i + 1])) set(i + 1, 1);
    };

    static const lexical::BracketContext kNone{};
    lexical::BracketWalker brackets(line.brackets != nullptr ? *line.brackets : kNone);
    std::size_t lambdas = 0;  // lambdas at depth 0 whose parameters are still open
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view tok = t[i];
        const bool top = brackets.depth() == 0;
        if (tok == "," || tok == ";") {
            set(i, 0);
            space_after(i);
        } else if (tok == ":") {
            const bool walrus = i + 1 < n && joined[i + 1] != 0;
            const char inner = brackets.innermost();
            if (!walrus && inner != '[' && inner != '?') {
                set(i, 0);
                space_after(i);
            }
            if (!walrus && top && lambdas > 0) --lambdas;
        } else if (tok == "lambda") {
            if (top) ++lambdas;
        } else if (top && lambdas == 0 && tok == "=") {
            if (joined[i] == 0) {
                set(i, 1);
                space_after(i);
            } else if (t[i - 1] != ":") {  // `**=` and the like, not `:=`
                set(i - 1, 1);
                space_after(i);
            }
        } else if (top && lambdas == 0 && is_augmented_assignment(tok)) {
            set(i, 1);
            space_after(i);
        } else if (is_comment(tok)) {
            set(i, 2);
        }
        brackets.step(tok);
    }
    for (std::size_t i = 0; i < n; ++i) paddable[i] = spaces[i] != 0 ? 1 : 0;
}

}  // namespace

void token_gaps(const Style& style, const BlockLine& line, std::uint8_t* spaces,
                std::uint8_t* paddable, std::string& work) {
    if (style.spacing == Spacing::Rebuilt) {
        rebuilt_gaps(line, spaces, paddable);
    } else {
        kept_gaps(line, spaces, paddable, work);
    }
}

std::size_t normalised_width(const Style& style, const BlockLine& line, std::uint8_t* spaces,
                             std::uint8_t* paddable, std::string& work) {
    token_gaps(style, line, spaces, paddable, work);
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.token_count; ++i) {
        width += spaces[i] + text_width(style.widths, line.tokens[i]);
    }
    return width;
}

}  // namespace zorbel::layout
