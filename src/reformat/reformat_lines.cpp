#include <iostream>
#include <string_view>

#include "layout/trim.hpp"
#include "lexical/fmt_markers.hpp"
#include "lexical/python_token_joins.hpp"
#include "lexical/string_state.hpp"
#include "lexical/token_class.hpp"
#include "lexical/tokenizer.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

std::string pattern_entry(std::string_view token) {
    switch (lexical::classify_token(token)) {
        case TokenClass::String: return "STR";
        case TokenClass::Identifier: return "ID";
        case TokenClass::Number: return "NUM";
        case TokenClass::Other: break;
    }
    return std::string(token);
}

// Fills indent, content, tokens, pattern and joins of a code line. The
// tokens are taken from the content without its trailing white space, so
// that a comment's trailing spaces never decide the line's pattern.
void analyse_code_line(LineRecord& r, std::vector<std::string_view>& views) {
    const std::string& line = r.text;
    std::size_t p = 0;
    while (p < line.size() && is_space_or_tab(line[p])) ++p;
    r.indent.assign(line, 0, p);
    r.content.assign(line, p, std::string::npos);
    if (r.content.empty()) {
        r.kind = LineKind::Blank;
        return;
    }
    const std::string_view body = layout::rtrim_view(r.content);
    views.clear();
    lexical::tokenize_views(body, views);
    lexical::python_token_joins(body, views, r.joins);
    r.tokens.reserve(views.size());
    r.pattern.reserve(views.size());
    for (std::string_view token : views) {
        r.tokens.emplace_back(token);
        r.pattern.push_back(pattern_entry(token));
    }
}

// Lines are compared by their length without trailing white space: a line
// copied through loses it, and must group the same way when read again.
bool joins_group(const LineRecord& first, const LineRecord& r) {
    if (r.indent != first.indent) return false;
    const std::size_t a = layout::rtrim_view(r.text).size();
    const std::size_t b = layout::rtrim_view(first.text).size();
    if ((a > b ? a - b : b - a) > 10) return false;
    return r.pattern == first.pattern;
}

std::string without_final_cr(const std::string& text) {
    if (!text.empty() && text.back() == '\r') return text.substr(0, text.size() - 1);
    return text;
}

}  // namespace

std::vector<std::string> PythonLineTokenizer::reformat_lines(const std::vector<std::string>& lines,
                                                             bool add_fmt_tag,
                                                             bool debug) const {
    // Pass 1: the string state and `# fmt: off` regions run across the
    // lines; only lines wholly of code outside a protected region are
    // tokenized.
    std::vector<LineRecord> records(lines.size());
    std::vector<std::string_view> views;
    lexical::StringState strings;
    bool after_continuation = false;
    bool in_fmt_off = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord& r = records[i];
        r.line_number = static_cast<std::int32_t>(i);
        r.text = lines[i];

        const lexical::LineStrings s = lexical::scan_line_strings(r.text, strings);
        const bool verbatim = s.begins_in_string || s.ends_in_string ||
                              s.ends_with_continuation || after_continuation;
        after_continuation = s.ends_with_continuation;

        const lexical::FmtMarker marker =
            s.begins_in_string ? lexical::FmtMarker::None : lexical::fmt_marker(r.text);
        const bool protect = in_fmt_off || marker != lexical::FmtMarker::None;
        if (marker == lexical::FmtMarker::Off) in_fmt_off = true;
        if (marker == lexical::FmtMarker::On) in_fmt_off = false;

        if (verbatim) {
            r.kind = LineKind::Verbatim;
        } else if (protect) {
            r.kind = LineKind::Protected;
        } else {
            analyse_code_line(r, views);
        }
    }

    // Pass 2: grouping. Every line that is not code ends the open group.
    std::vector<std::string> result;
    result.reserve(lines.size());
    std::vector<LineRecord> group;
    for (LineRecord& r : records) {
        if (debug) std::cout << "reformat " << r.line_number << r.text << std::endl;

        switch (r.kind) {
            case LineKind::Blank:
                emit_block(group, result, add_fmt_tag);
                result.emplace_back();
                continue;
            case LineKind::Verbatim:
                emit_block(group, result, add_fmt_tag);
                result.push_back(without_final_cr(r.text));
                continue;
            case LineKind::Protected:
                emit_block(group, result, add_fmt_tag);
                result.push_back(layout::rtrim(r.text));
                continue;
            case LineKind::Code:
                break;
        }
        if (!group.empty() && !joins_group(group.front(), r)) {
            emit_block(group, result, add_fmt_tag);
        }
        group.push_back(std::move(r));
    }
    emit_block(group, result, add_fmt_tag);
    return result;
}

}  // namespace zorbel
