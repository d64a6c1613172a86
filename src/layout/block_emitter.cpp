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
    for (const LineRecord& r : group) {
        spaced.push_back(format_tokens(r.tokens));
        columns = std::max(columns, spaced.back().size());
    }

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
