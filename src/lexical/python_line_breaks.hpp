// Where Python's reader ends lines, and the bytes that it gives a meaning
// of layout which the line model of reformat_buffer and reformat_lines does
// not: a carriage return ends a line for Python wherever it stands, and a
// form feed in a line's leading white space sets Python's indentation
// column back to zero. Re-spacing a line that holds either could move
// Python's view of where lines and indentation begin; such a line is copied
// through as it stands.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "lexical/byte_search.hpp"

namespace zorbel::lexical {

// Calls f(line, ending) for each line of `code` in order, as Python's reader
// splits it: a line ends at CR LF, at a lone CR or at LF, and `ending` is
// that break (empty for a last line without one); a final line break starts
// no further line. Both are views into `code`.
template <typename F>
void for_each_python_line(std::string_view code, F&& f) {
    const std::size_t n = code.size();
    for (std::size_t start = 0; start < n;) {
        const std::size_t end = find_either(code, start, '\n', '\r');
        std::size_t next = end;
        if (end < n) next += code[end] == '\r' && end + 1 < n && code[end + 1] == '\n' ? 2 : 1;
        f(code.substr(start, end - start), code.substr(end, next - end));
        start = next;
    }
}

// A carriage return before the last byte: a line break to Python, but inside
// the line to the module (a final one belongs to a CR LF line end).
inline bool holds_inner_carriage_return(std::string_view line) {
    return line.size() > 1 && std::memchr(line.data(), '\r', line.size() - 1) != nullptr;
}

// A form feed among the spaces and tabs that begin the line: Python counts
// the indentation from after it (and a line of only such bytes is blank to
// Python, a page break to its reader). `indent_end` is where the line's
// spaces and tabs end (skip_spaces_and_tabs from 0): the first form feed, if
// any stands among them, is the byte there.
inline bool form_feed_in_indentation(std::string_view line, std::size_t indent_end) {
    return indent_end < line.size() && line[indent_end] == '\f';
}

}  // namespace zorbel::lexical
