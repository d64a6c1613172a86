// Bytes that Python's reader gives a meaning of layout which the line model
// of reformat_buffer and reformat_lines does not: a carriage return ends a
// line for Python wherever it stands, and a form feed in a line's leading
// white space sets Python's indentation column back to zero.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zorbel::lexical {

// A carriage return before the last byte: a line break to Python, but inside
// the line to the module (a final one belongs to a CR LF line end).
inline bool holds_inner_carriage_return(std::string_view line) {
    return line.size() > 1 && std::memchr(line.data(), '\r', line.size() - 1) != nullptr;
}

// A form feed among the spaces and tabs that begin the line: Python counts
// the indentation from after it (and a line of only such bytes is blank to
// Python, a page break to its reader).
inline bool form_feed_in_indentation(std::string_view line) {
    for (const char c : line) {
        if (c == '\f') return true;
        if (c != ' ' && c != '\t') return false;
    }
    return false;
}

// Whether re-spacing the line could move Python's view of where lines and
// indentation begin; such a line is copied through as it stands.
inline bool python_layout_differs(std::string_view line) {
    return form_feed_in_indentation(line) || holds_inner_carriage_return(line);
}

}  // namespace zorbel::lexical
