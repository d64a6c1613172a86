#include "lexical/string_state.hpp"

#include <cstddef>

#include "lexical/byte_search.hpp"
#include "lexical/char_class.hpp"
#include "lexical/open_brackets.hpp"
#include "lexical/string_prefix.hpp"
#include "lexical/string_scan.hpp"

namespace zorbel::lexical {

namespace {

using Kind = StringFrame::Kind;

// Opens the literal whose quote stands at `i`; returns the position of its body.
std::size_t open_literal(std::string_view line, std::size_t i, std::vector<StringFrame>& open) {
    const char q = line[i];
    const PrefixKind prefix = prefix_before(line, i);
    StringFrame f;
    f.quote = q;
    f.triple = i + 2 < line.size() && line[i + 1] == q && line[i + 2] == q;
    f.fstring = prefix.fstring;
    f.raw = prefix.raw;
    open.push_back(f);
    return i + (f.triple ? 3 : 1);
}

// Whether the quote at `i` closes the literal `f`; sets `next` past it.
bool closes(std::string_view line, std::size_t i, const StringFrame& f, std::size_t& next) {
    if (!f.triple) {
        next = i + 1;
        return true;
    }
    if (i + 2 < line.size() && line[i + 1] == f.quote && line[i + 2] == f.quote) {
        next = i + 3;
        return true;
    }
    return false;
}

// Scans from `i` while more than `floor` contexts are open. Returns the
// position where it stopped: past the byte that closed the context at
// `floor`, or at or past the end of the line. A comment inside a
// replacement field runs to the end of the line.
std::size_t scan_open(std::string_view line, std::size_t i, std::vector<StringFrame>& open,
                      std::size_t floor) {
    const std::size_t n = line.size();
    while (open.size() > floor && i < n) {
        StringFrame& f = open.back();
        if (f.kind == Kind::Text) {
            const unsigned char q = static_cast<unsigned char>(f.quote);
            i = f.fstring ? find_any_of4(line, i, q, '\\', '{', '}') : find_either(line, i, q, '\\');
            if (i >= n) break;
            const char c = line[i];
            if (c == '\\') {
                if (f.fstring && !f.raw && i + 2 < n && line[i + 1] == 'N' && line[i + 2] == '{') {
                    // A named escape, \N{...}: its braces open no field.
                    const std::size_t close = line.find('}', i + 3);
                    i = close == std::string_view::npos ? n : close + 1;
                } else if (f.fstring && i + 1 < n && (line[i + 1] == '{' || line[i + 1] == '}')) {
                    ++i;  // a backslash escapes no brace: `\{` still opens a field
                } else {
                    i += 2;
                }
            } else if (c == '{' || c == '}') {
                if (i + 1 < n && line[i + 1] == c) {
                    i += 2;  // `{{` or `}}`: text
                } else {
                    if (c == '{') {
                        StringFrame field;
                        field.kind = Kind::Field;
                        open.push_back(field);
                    }
                    ++i;
                }
            } else {
                std::size_t next = i + 1;
                if (closes(line, i, f, next)) open.pop_back();
                i = next;
            }
        } else if (f.kind == Kind::Field) {
            const char c = line[i];
            if (is_quote(static_cast<unsigned char>(c))) {
                i = open_literal(line, i, open);
                continue;
            }
            if (c == '#') return n;
            if (c == '(' || c == '[' || c == '{') {
                ++f.brackets;
            } else if ((c == ')' || c == ']' || c == '}') && f.brackets > 0) {
                --f.brackets;
            } else if (c == '}') {
                open.pop_back();
            } else if (c == ':' && f.brackets == 0) {
                f.kind = Kind::FormatSpec;
            }
            ++i;
        } else {  // FormatSpec
            const char c = line[i];
            if (c == '{') {
                StringFrame field;
                field.kind = Kind::Field;
                open.push_back(field);
                ++i;
            } else if (c == '}') {
                open.pop_back();
                ++i;
            } else if (c == '\\') {
                i += i + 1 < n && (line[i + 1] == '{' || line[i + 1] == '}') ? 1 : 2;
            } else {
                // The enclosing literal's quote ends it, field and all (code
                // that Python rejects, read so that the scan goes on sanely).
                std::size_t next = i + 1;
                if (open.size() >= 2) {
                    const StringFrame& text = open[open.size() - 2];
                    if (text.kind == Kind::Text && c == text.quote && closes(line, i, text, next)) {
                        open.pop_back();
                        open.pop_back();
                    } else {
                        next = i + 1;
                    }
                }
                i = next;
            }
        }
    }
    return i;
}

}  // namespace

LineStrings scan_line_strings(std::string_view line, StringState& state, OpenBrackets* brackets) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t n = line.size();

    // The result is put together at the end from these, not written field
    // by field as the scan goes (which would cost a stalled load of the
    // whole on return).
    const bool begins_in_string = state.inside();
    bool ends_with_continuation = false;

    std::size_t i = 0;
    if (begins_in_string) i = scan_open(line, 0, state.open, 0);
    while (!state.inside() && i < n) {
        // Only a comment, a quote or a backslash changes the state.
        i = brackets != nullptr ? brackets->scan_code(line, i)
                                : find_any_of4(line, i, '#', '\\', '"', '\'');
        if (i == n) break;
        const char c = line[i];
        if (c == '#') break;  // a comment: outside any string, and not continued
        if (is_quote(static_cast<unsigned char>(c))) {
            i = scan_open(line, open_literal(line, i, state.open), state.open, 0);
        } else {
            if (c == '\\' && i + 1 == n) ends_with_continuation = true;
            ++i;
        }
    }

    bool ends_in_string = false;
    if (state.inside()) {
        ends_in_string = true;
        // A one-quoted literal goes on only after an escaped line end, that
        // is when the scan stepped past the last byte; a replacement field
        // (of an f-string in any quotes) goes on to the next line.
        const StringFrame& top = state.open.back();
        if (top.kind == StringFrame::Kind::Text && !top.triple && i <= n) state.open.pop_back();
    }
    return LineStrings{begins_in_string, ends_in_string, ends_with_continuation};
}

std::size_t scan_literal_end(std::string_view line, std::size_t quote) {
    // Only an f-string can hold nested contexts; other literals end where
    // the plain scan ends them, and need no stack.
    if (!prefix_before(line, quote).fstring) return scan_string_end(line, quote);
    std::vector<StringFrame> open;
    return scan_open(line, open_literal(line, quote, open), open, 0);
}

}  // namespace zorbel::lexical
