#include <algorithm>
#include <cstdint>
#include <string>

#include "layout/fence.hpp"
#include "layout/trim.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

std::string fence_line(const std::string& indent, std::string_view fence) {
    std::string line;
    line.reserve(indent.size() + fence.size());
    line.append(indent);
    line.append(fence);
    return line;
}

// Tokens that continue one Python token (`0` `x1F`, `rb` `'y'`, `**` `=`)
// must stay touching: such a token loses its delimiter, and since no fill
// may go inside a Python token, a column boundary that falls inside one in
// any line is dropped for the whole block, its two columns merged in every
// line. Returns the new column count.
std::size_t keep_python_tokens_whole(const std::vector<LineRecord>& group,
                                     std::vector<TokenList>& spaced,
                                     std::size_t columns) {
    std::vector<char> merged(columns, 0);
    for (const LineRecord& r : group) {
        for (std::uint32_t i : r.joins) {
            if (i < columns) merged[i] = 1;
        }
    }
    std::size_t new_columns = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        TokenList& line = spaced[k];
        for (std::uint32_t i : group[k].joins) {
            if (i < line.size() && !line[i].empty() && line[i][0] == ' ') line[i].erase(0, 1);
        }
        std::size_t out = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0 && merged[i]) {
                line[out - 1].append(line[i]);
            } else {
                if (out != i) line[out] = std::move(line[i]);
                ++out;
            }
        }
        line.resize(out);
        new_columns = std::max(new_columns, out);
    }
    return new_columns;
}

}  // namespace

void PythonLineTokenizer::emit_block(std::vector<LineRecord>& group,
                                     std::vector<std::string>& output,
                                     bool add_fmt_tag) const {
    if (group.empty()) return;

    if (group.size() == 1) {
        const LineRecord& r = group.front();
        if (is_oneline_statement(r.tokens)) {
            output.push_back(fence_line(r.indent, layout::kFenceOff));
            output.push_back(layout::rtrim(r.text));
            output.push_back(fence_line(r.indent, layout::kFenceOn));
        } else {
            output.push_back(layout::rtrim(r.text));
        }
        group.clear();
        return;
    }

    std::vector<TokenList> spaced;
    spaced.reserve(group.size());
    std::size_t columns = 0;
    bool any_joins = false;
    for (const LineRecord& r : group) {
        spaced.push_back(format_tokens(r.tokens));
        columns = std::max(columns, spaced.back().size());
        any_joins = any_joins || !r.joins.empty();
    }
    if (any_joins) columns = keep_python_tokens_whole(group, spaced, columns);

    std::vector<std::int32_t> widths(columns, 0);
    for (const TokenList& line : spaced) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], static_cast<std::int32_t>(line[i].size()));
        }
    }
    const std::vector<char> justifications(columns, 'L');

    const std::string& indent = group.front().indent;
    if (add_fmt_tag) output.push_back(fence_line(indent, layout::kFenceOff));
    for (const TokenList& line : spaced) {
        output.push_back(indent + join_tokens(line, widths, justifications, true));
    }
    if (add_fmt_tag) output.push_back(fence_line(indent, layout::kFenceOn));

    group.clear();
}

}  // namespace zorbel
