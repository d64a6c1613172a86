#include "lexical/string_state.hpp"

#include <cstddef>

#include "lexical/byte_search.hpp"
#include "lexical/char_class.hpp"
#include "lexical/open_brackets.hpp"

namespace zorbel::lexical {

namespace {

// Scans the body of the open string from `i`. Returns the position past its
// closing quote and clears `state`, or returns a position at or past the
// end of the line with `state` still open.
std::size_t scan_body(std::string_view line, std::size_t i, StringState& state) {
    const std::size_t n = line.size();
    const char q = state.quote;
    while (i < n) {
        i = find_either(line, i, static_cast<unsigned char>(q), '\\');
        if (i >= n) break;
        const char c = line[i];
        if (c == '\\') {
            i += 2;
        } else if (c != q) {
            ++i;
        } else if (!state.triple) {
            state = StringState{};
            return i + 1;
        } else if (i + 2 < n && line[i + 1] == q && line[i + 2] == q) {
            state = StringState{};
            return i + 3;
        } else {
            ++i;
        }
    }
    return i;
}

}  // namespace

LineStrings scan_line_strings(std::string_view line, StringState& state, OpenBrackets* brackets) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t n = line.size();

    LineStrings result;
    result.begins_in_string = state.inside();

    std::size_t i = 0;
    if (state.inside()) i = scan_body(line, 0, state);
    while (!state.inside() && i < n) {
        // Only a comment, a quote or a backslash changes the state.
        const std::size_t code = i;
        i = find_any_of4(line, i, '#', '\\', '"', '\'');
        if (brackets != nullptr) brackets->scan_code(line.substr(code, i - code));
        if (i == n) break;
        const char c = line[i];
        if (c == '#') return result;
        if (is_quote(static_cast<unsigned char>(c))) {
            state.quote = c;
            state.triple = i + 2 < n && line[i + 1] == c && line[i + 2] == c;
            i = scan_body(line, i + (state.triple ? 3 : 1), state);
        } else {
            if (c == '\\' && i + 1 == n) result.ends_with_continuation = true;
            ++i;
        }
    }

    if (state.inside()) {
        result.ends_in_string = true;
        // A one-quoted string goes on only after an escaped line end, that
        // is when the body scan stepped past the last byte.
        if (!state.triple && i <= n) state = StringState{};
    }
    return result;
}

}  // namespace zorbel::lexical
