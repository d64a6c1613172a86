#include "lexical/python_token_joins.hpp"

#include <array>

#include "lexical/char_class.hpp"
#include "lexical/string_scan.hpp"

namespace zorbel::lexical {

namespace {

bool is_hex_digit(unsigned char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A string prefix that Python 3.10 accepts: r, u, b, f, br, rb, fr, rf in
// any case.
bool is_string_prefix(std::string_view name) {
    auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    if (name.size() == 1) {
        const char a = lower(name[0]);
        return a == 'r' || a == 'u' || a == 'b' || a == 'f';
    }
    if (name.size() == 2) {
        const char a = lower(name[0]);
        const char b = lower(name[1]);
        return (a == 'r' && (b == 'b' || b == 'f')) || (b == 'r' && (a == 'b' || a == 'f'));
    }
    return false;
}

// Digits with single underscores between them, from `i`.
std::size_t skip_digits(std::string_view line, std::size_t i) {
    const std::size_t n = line.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (is_digit(c)) {
            ++i;
        } else if (c == '_' && i + 1 < n && is_digit(static_cast<unsigned char>(line[i + 1]))) {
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
    if (i < n && line[i] == '.') i = skip_digits(line, i + 1);
    if (i < n && (line[i] == 'e' || line[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (line[j] == '+' || line[j] == '-')) ++j;
        if (j < n && is_digit(static_cast<unsigned char>(line[j]))) i = skip_digits(line, j);
    }
    if (i < n && (line[i] == 'j' || line[i] == 'J')) ++i;
    return i;
}

std::size_t operator_end(std::string_view line, std::size_t s) {
    static constexpr std::array<std::string_view, 5> three = {"**=", "...", "//=", "<<=", ">>="};
    static constexpr std::array<std::string_view, 20> two = {
        "!=", "%=", "&=", "**", "*=", "+=", "-=", "->", "//", "/=",
        ":=", "<<", "<=", "<>", "==", ">=", ">>", "@=", "^=", "|=",
    };
    const std::string_view rest = line.substr(s, 3);
    if (rest.size() == 3) {
        for (std::string_view op : three) {
            if (rest == op) return s + 3;
        }
    }
    if (rest.size() >= 2) {
        const std::string_view pair = rest.substr(0, 2);
        for (std::string_view op : two) {
            if (pair == op) return s + 2;
        }
    }
    return s + 1;
}

}  // namespace

std::size_t python_token_end(std::string_view line, std::size_t start) {
    const std::size_t n = line.size();
    const unsigned char c = static_cast<unsigned char>(line[start]);
    if (c == '#') return n;
    if (is_quote(c)) {
        const std::size_t end = scan_string_end(line, start);
        return end < n ? end : n;
    }
    if (is_name_start(c)) {
        std::size_t i = start + 1;
        while (i < n && is_name_char(static_cast<unsigned char>(line[i]))) ++i;
        if (i < n && is_quote(static_cast<unsigned char>(line[i])) &&
            is_string_prefix(line.substr(start, i - start))) {
            const std::size_t end = scan_string_end(line, i);
            return end < n ? end : n;
        }
        return i;
    }
    if (is_digit(c) ||
        (c == '.' && start + 1 < n && is_digit(static_cast<unsigned char>(line[start + 1])))) {
        return number_end(line, start);
    }
    return operator_end(line, start);
}

void python_token_joins(std::string_view line,
                        const std::vector<std::string_view>& tokens,
                        std::vector<std::uint32_t>& joins) {
    const std::size_t n = line.size();
    // The Python token last read: [py_start, py_end). Python tokens are read
    // lazily, from the start of the line, only as far as a touching boundary
    // needs them.
    std::size_t py_start = 0;
    std::size_t py_end = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::size_t prev_end =
            static_cast<std::size_t>(tokens[i - 1].data() - line.data()) + tokens[i - 1].size();
        const std::size_t p = static_cast<std::size_t>(tokens[i].data() - line.data());
        if (prev_end != p) continue;
        while (py_end <= p && py_end < n) {
            std::size_t s = py_end;
            while (s < n && is_space(static_cast<unsigned char>(line[s]))) ++s;
            if (s >= n) {
                py_start = py_end = n;
                break;
            }
            py_start = s;
            py_end = python_token_end(line, s);
        }
        if (py_start < p && p < py_end) joins.push_back(static_cast<std::uint32_t>(i));
    }
}

}  // namespace zorbel::lexical
