// String state across the lines of a source text: whether a line begins or
// ends inside a string literal, and whether it ends in a line-continuation
// backslash. Follows Python's rules: `#` outside a string starts a comment, a
// quote outside a string (after any prefix or none) opens one, and inside a
// string a backslash escapes the next byte, the line end included.
#pragma once

#include <string_view>

namespace zorbel::lexical {

class OpenBrackets;

// Where the scan stands between two lines.
struct StringState {
    char quote = 0;       // the open string's quote byte; 0 outside any string
    bool triple = false;  // the open string is triple-quoted

    bool inside() const { return quote != 0; }
};

// What one line is, as far as strings and continuations go.
struct LineStrings {
    bool begins_in_string = false;        // opened on an earlier line
    bool ends_in_string = false;          // still open (or left unterminated) at its end
    bool ends_with_continuation = false;  // last byte is a backslash outside string and comment
};

// Scans `line` (without its line feed; one final carriage return counts as
// part of the line end) from `state` and leaves in `state` where the next
// line begins. A one-quoted string that is neither closed nor continued by
// a backslash ends with its line.
// With `brackets`, the brackets of the line's code are read into it too.
LineStrings scan_line_strings(std::string_view line, StringState& state,
                              OpenBrackets* brackets = nullptr);

}  // namespace zorbel::lexical
