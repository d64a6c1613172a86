/*
 * Splits a line by Python's lexical rules and compares the result with the tokens it is given.
 * python_token_end picks a rule from the first byte, and python_token_joins walks both splits in
 * step from left to right. A boundary strictly inside a Python token becomes a join when its two
 * tokens touch, and is reported through the return value when white space parts them.
 */
#include "lexical/python_token_joins.hpp"

#include "lexical/char_class.hpp"
#include "lexical/string_prefix.hpp"
#include "lexical/string_state.hpp"

namespace zorbel::lexical {

namespace {

bool is_hex_digit(unsigned char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits with single underscores between them, from `i`.
std::size_t skip_digits(std::string_view line, std::size_t i) {
    const std::size_t n = line.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (is_digit(c)) {
            ++i;
        } else if (c == '_' && i + 1 < n && is_digit(static_cast<unsigned char>(line[i + 1]))) {
            // An underscore is taken only together with the digit after it, so `1_000` is read
            // whole while `1__0` ends after the `1`.
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// A number starting at `s` with a digit, or with "." and a digit.
std::size_t number_end(std::string_view line, std::size_t s) {
    const std::size_t n = line.size();
    if (line[s] == '0' && s + 1 < n) {
        // Setting bit 0x20 lowers an ASCII letter, so `0X1F` takes the same path as `0x1F`.
        const char base = static_cast<char>(line[s + 1] | 0x20);
        if (base == 'x' || base == 'o' || base == 'b') {
            std::size_t i = s + 2;
            while (i < n) {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                if (c == '_' || (base == 'x' ? is_hex_digit(c) : is_digit(c))) {
                    ++i;
                } else {
                    break;
                }
            }
            return i;
        }
    }
    std::size_t i = skip_digits(line, s);
    // For `.5` the first call takes no digits and the point is read here; `1.` ends just past its
    // point.
    if (i < n && line[i] == '.') i = skip_digits(line, i + 1);
    if (i < n && (line[i] == 'e' || line[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (line[j] == '+' || line[j] == '-')) ++j;
        // The exponent is taken only once a digit is seen. In `1e-5` the end moves past the `5`,
        // but in `1else` it stays at the `e`, which then starts a name.
        if (j < n && is_digit(static_cast<unsigned char>(line[j]))) i = skip_digits(line, j);
    }
    if (i < n && (line[i] == 'j' || line[i] == 'J')) ++i;
    return i;
}

// The operators of more than one byte are "**=", "...", "//=", "<<=", ">>="
// and "!=", "%=", "&=", "**", "*=", "+=", "-=", "->", "//", "/=", ":=", "<<",
// "<=", "<>", "==", ">=", ">>", "@=", "^=", "|="; the longest one that
// starts at `s` is taken, otherwise the byte alone.
std::size_t operator_end(std::string_view line, std::size_t s) {
    const std::size_t n = line.size();
    // The last byte of the line stands alone, and `line[s + 1]` below is never read past the end.
    if (s + 1 >= n) return s + 1;
    const char a = line[s];
    const char b = line[s + 1];
    const bool third_is_equals = s + 2 < n && line[s + 2] == '=';
    switch (a) {
        case '*':
        case '/':
        case '<':
        case '>':
            // A doubled byte is tried before the two-byte forms so that the longest operator wins:
            // `**=` ends at s + 3, `**` at s + 2.
            if (b == a) return third_is_equals ? s + 3 : s + 2;
            return b == '=' || (a == '<' && b == '>') ? s + 2 : s + 1;
        // Two points without a third are two separate tokens.
        case '.': return b == '.' && s + 2 < n && line[s + 2] == '.' ? s + 3 : s + 1;
        case '-': return b == '=' || b == '>' ? s + 2 : s + 1;
        case '!':
        case '%':
        case '&':
        case '+':
        case ':':
        case '=':
        case '@':
        case '^':
        case '|': return b == '=' ? s + 2 : s + 1;
        default: return s + 1;
    }
}

}  // namespace

std::size_t python_token_end(std::string_view line, std::size_t start) {
    const std::size_t n = line.size();
    const unsigned char c = static_cast<unsigned char>(line[start]);
    if (c == '#') return n;
    if (is_quote(c)) {
        const std::size_t end = scan_literal_end(line, start);
        return end < n ? end : n;
    }
    if (is_name_start(c)) {
        std::size_t i = start + 1;
        while (i < n && is_name_char(static_cast<unsigned char>(line[i]))) ++i;
        // A name becomes part of a literal only when the quote touches it and the name is a valid
        // prefix: `rb'x'` is one token, while `rb 'x'` is two.
        if (i < n && is_quote(static_cast<unsigned char>(line[i])) &&
            is_string_prefix(line.substr(start, i - start))) {
            const std::size_t end = scan_literal_end(line, i);
            return end < n ? end : n;
        }
        return i;
    }
    // Tested before the operators, since a point followed by a digit begins a number.
    if (is_digit(c) ||
        (c == '.' && start + 1 < n && is_digit(static_cast<unsigned char>(line[start + 1])))) {
        return number_end(line, start);
    }
    return operator_end(line, start);
}

bool python_token_joins(std::string_view line,
                        const std::string_view* tokens,
                        std::size_t count,
                        std::vector<std::uint32_t>& joins) {
    const std::size_t n = line.size();
    // Only an f-string's replacement field can hold a spaced boundary inside
    // one Python token; a line without braces needs only touching ones.
    const bool braces = line.find('{') != std::string_view::npos;
    bool spaced = false;
    // The Python token last read: [py_start, py_end). Python tokens are read
    // lazily, from the start of the line, only as far as a boundary needs them.
    std::size_t py_start = 0;
    std::size_t py_end = 0;
    for (std::size_t i = 1; i < count; ++i) {
        // Positions come from pointer differences, so each token must be a view into `line`
        // itself, not a copy.
        const std::size_t prev_end =
            static_cast<std::size_t>(tokens[i - 1].data() - line.data()) + tokens[i - 1].size();
        const std::size_t p = static_cast<std::size_t>(tokens[i].data() - line.data());
        const bool touching = prev_end == p;
        if (!touching && !braces) continue;
        // Reads on until the Python token ends past `p`. Each read takes at least one byte, and
        // the position carries over to the next boundary, so the line is lexed at most once.
        while (py_end <= p && py_end < n) {
            std::size_t s = py_end;
            while (s < n && is_space(static_cast<unsigned char>(line[s]))) ++s;
            if (s >= n) {
                // Only white space is left; the empty range at the end makes the test below fail.
                py_start = py_end = n;
                break;
            }
            py_start = s;
            py_end = python_token_end(line, s);
        }
        // A boundary equal to `py_start` begins a Python token and is no join. If `a **= 2` comes
        // as `a`, `*`, `*`, `=`, `2`, the Python token is [2, 5), so the boundaries at 3 and 4
        // append the indices 2 and 3.
        if (py_start < p && p < py_end) {
            if (touching) {
                joins.push_back(static_cast<std::uint32_t>(i));
            } else {
                // The loop goes on, so `joins` may hold entries even when the result is true.
                spaced = true;
            }
        }
    }
    return spaced;
}

}  // namespace zorbel::lexical
