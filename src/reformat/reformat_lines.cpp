#include <iostream>
#include <string_view>

#include "lexical/token_class.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

std::string pattern_entry(const std::string& token) {
    switch (lexical::classify_token(token)) {
        case TokenClass::String: return "STR";
        case TokenClass::Identifier: return "ID";
        case TokenClass::Number: return "NUM";
        case TokenClass::Other: break;
    }
    return token;
}

LineRecord analyse_line(const PythonLineTokenizer& tokenizer, const std::string& line,
                        std::int32_t line_number) {
    LineRecord r;
    r.line_number = line_number;
    r.text = line;
    std::size_t p = 0;
    while (p < line.size() && is_space_or_tab(line[p])) ++p;
    r.indent = line.substr(0, p);
    r.content = line.substr(p);
    if (!r.content.empty()) {
        r.tokens = tokenizer.tokenize(r.content);
        r.pattern.reserve(r.tokens.size());
        for (const std::string& token : r.tokens) r.pattern.push_back(pattern_entry(token));
    }
    return r;
}

bool joins_group(const LineRecord& first, const LineRecord& r) {
    if (r.indent != first.indent) return false;
    const std::size_t a = r.text.size();
    const std::size_t b = first.text.size();
    if ((a > b ? a - b : b - a) > 10) return false;
    return r.pattern == first.pattern;
}

}  // namespace

std::vector<std::string> PythonLineTokenizer::reformat_lines(const std::vector<std::string>& lines,
                                                             bool add_fmt_tag,
                                                             bool debug) const {
    std::vector<LineRecord> records;
    records.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        records.push_back(analyse_line(*this, lines[i], static_cast<std::int32_t>(i)));
    }

    std::vector<std::string> result;
    result.reserve(lines.size());
    std::vector<LineRecord> group;
    for (LineRecord& r : records) {
        if (debug) std::cout << "reformat " << r.line_number << r.text << std::endl;

        if (r.content.empty()) {
            // A blank line ends the open group; the group is fenced like any
            // other when fences are asked for.
            emit_block(group, result, add_fmt_tag);
            result.emplace_back();
            continue;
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
