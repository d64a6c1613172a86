/*
 * Tracks open brackets at two scales. OpenBrackets keeps a stack across lines, and context()
 * copies its depth and innermost entries into a snapshot. BracketWalker starts from such a
 * snapshot and replays one line's tokens without touching the stack. Both let any closing bracket
 * close the innermost open one, whatever its kind.
 */
#include "lexical/open_brackets.hpp"

#include <algorithm>

namespace zorbel::lexical {

namespace {

// 1 for an opening bracket, 2 for a closing one, 0 otherwise.
constexpr std::array<std::uint8_t, 256> make_bracket_table() {
    std::array<std::uint8_t, 256> t{};
    t['('] = t['['] = t['{'] = 1;
    t[')'] = t[']'] = t['}'] = 2;
    return t;
}

constexpr std::array<std::uint8_t, 256> kBrackets = make_bracket_table();

// kBrackets, and 3 for the bytes that end a run of code: `#`, `\` and the quotes.
constexpr std::array<std::uint8_t, 256> make_code_table() {
    std::array<std::uint8_t, 256> t = make_bracket_table();
    t['#'] = t['\\'] = t['"'] = t['\''] = 3;
    return t;
}

constexpr std::array<std::uint8_t, 256> kCode = make_code_table();

}  // namespace

std::size_t OpenBrackets::scan_code(std::string_view line, std::size_t i) {
    const std::size_t n = line.size();
    for (; i < n; ++i) {
        const char c = line[i];
        // The cast matters where char is signed: a byte above 0x7F would otherwise give a negative
        // index.
        const std::uint8_t kind = kCode[static_cast<unsigned char>(c)];
        if (kind == 0) continue;
        if (kind == 1) {
            stack_.push_back(c);
        } else if (kind == 2) {
            if (!stack_.empty()) stack_.pop_back();
        } else {
            break;
        }
    }
    return i;
}

BracketContext OpenBrackets::context() const {
    BracketContext c;
    c.depth = stack_.size();
    c.kept = std::min(stack_.size(), BracketContext::kKept);
    // Reverses the order: a stack of `([{` gives `{`, `[`, `(`.
    for (std::size_t k = 0; k < c.kept; ++k) c.innermost[k] = stack_[stack_.size() - 1 - k];
    return c;
}

void BracketWalker::step(std::string_view token) {
    if (token.size() != 1) return;
    const std::uint8_t kind = kBrackets[static_cast<unsigned char>(token[0])];
    if (kind == 1) {
        local_.push_back(token[0]);
    } else if (kind == 2) {
        if (!local_.empty()) {
            local_.pop_back();
        } else if (closed_ < start_.depth) {
            ++closed_;
        }
    }
}

char BracketWalker::innermost() const {
    if (!local_.empty()) return local_.back();
    if (closed_ >= start_.depth) return 0;
    // With depth 20 and 16 kept, the answer after 16 closings is '?', and 0 after 20.
    return closed_ < start_.kept ? start_.innermost[closed_] : '?';
}

}  // namespace zorbel::lexical
