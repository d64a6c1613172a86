// Brackets still open between the lines of a statement: Python's brackets
// `(` `[` `{` opened in code (not in strings or comments) on earlier lines
// and not yet closed. The string scan keeps this beside the string state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorbel::lexical {

// What a line needs to know of the brackets open where it begins: how many
// there are, and the innermost few (the rest are rarely reached: a line
// closes at most a few brackets opened before it).
struct BracketContext {
    static constexpr std::size_t kKept = 16;
    std::size_t depth = 0;
    std::array<char, kKept> innermost{};  // innermost[0] is the innermost open bracket
    std::size_t kept = 0;                 // entries of `innermost` that are set
};

class OpenBrackets {
public:
    std::size_t depth() const { return stack_.size(); }

    // Reads the brackets of `line` from `i`, code outside any string literal
    // and comment, up to the first byte that may open one or continue the
    // line (`#`, `\`, a quote), and returns its position (or line.size()):
    // the search for that byte and the bracket scan are one pass over the
    // bytes. A closing bracket with nothing open is passed over.
    std::size_t scan_code(std::string_view line, std::size_t i);

    // Where a line that begins now stands.
    BracketContext context() const;

private:
    std::string stack_;  // the opening bytes, innermost last
};

// Follows the brackets across the tokens of one line, from the brackets
// open where it begins.
class BracketWalker {
public:
    explicit BracketWalker(const BracketContext& at_start) : start_(at_start) {}

    // Takes one token of the line: an opening bracket opens, a closing one closes.
    void step(std::string_view token);

    std::size_t depth() const { return start_.depth - closed_ + local_.size(); }
    // The innermost open bracket; 0 when none is open, '?' when it was
    // opened too far back to be known.
    char innermost() const;

private:
    BracketContext start_;
    std::size_t closed_ = 0;  // brackets of start_ closed on this line
    std::string local_;       // brackets opened on this line and still open
};

}  // namespace zorbel::lexical
