// String state across the lines of a source text: whether a line begins or
// ends inside a string literal, and whether it ends in a line-continuation
// backslash. Follows Python's newest rules, of which older ones are a subset:
// `#` outside a string starts a comment, a quote outside a string (after any
// prefix or none) opens one, and inside a string a backslash escapes the next
// byte, the line end included. In an f-string, `{{` and `}}` are text and `{`
// opens a replacement field: an expression that may hold brackets, comments
// and string literals of any quote (the f-string's own included), may span
// lines, and may end in a format_spec (Python's grammar name) after a `:`,
// which may hold fields in turn. So f-strings nest to any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorbel::lexical {

class OpenBrackets;

// One open context, innermost last in StringState::open.
struct StringFrame {
    enum class Kind : std::uint8_t {
        Text,   // the body of a string literal
        Field,  // the expression of an f-string's replacement field
        FormatSpec,  // a replacement field's format_spec, after its `:`
    };
    Kind kind = Kind::Text;
    char quote = 0;          // Text: the quote byte
    bool triple = false;     // Text: triple-quoted
    bool fstring = false;    // Text: an f-string, whose braces open fields
    bool raw = false;        // Text: a raw string (no `\N{...}` escapes)
    std::uint32_t brackets = 0;  // Field: brackets open inside the expression
};

// Where the scan stands between two lines.
struct StringState {
    std::vector<StringFrame> open;  // empty outside any string

    bool inside() const { return !open.empty(); }
};

// What one line is, as far as strings and continuations go.
// One bit each, so that the three are returned in one register.
struct LineStrings {
    bool begins_in_string : 1;        // opened on an earlier line
    bool ends_in_string : 1;          // still open (or left unterminated) at its end
    bool ends_with_continuation : 1;  // last byte is a backslash outside string and comment
};

// Scans `line` (without its line feed; one final carriage return counts as
// part of the line end) from `state` and leaves in `state` where the next
// line begins. A one-quoted string that is neither closed nor continued by
// a backslash ends with its line; a replacement field goes on.
// With `brackets`, the brackets of the line's code are read into it too.
LineStrings scan_line_strings(std::string_view line, StringState& state,
                              OpenBrackets* brackets = nullptr);

// Position just past the string literal whose opening quote stands at
// `quote` (its prefix, if any, before it), read by the same rules; a literal
// that does not close on the line runs to its end, and a backslash as the
// last byte can put the result at size() + 1.
std::size_t scan_literal_end(std::string_view line, std::size_t quote);

}  // namespace zorbel::lexical
