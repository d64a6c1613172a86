#include "layout/block_emitter.hpp"

#include <algorithm>

#include "layout/column_fill.hpp"
#include "layout/fence.hpp"
#include "layout/token_spacing.hpp"
#include "layout/trim.hpp"
#include "lexical/oneline_statement.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::layout {

namespace {

// A lone line is copied through without its trailing white space; a
// one-line compound statement is fenced whatever `add_fmt_tag` says.
void emit_lone_line(const BlockLine& r, LineSink& out) {
    const std::string_view text = rtrim_view(r.text);
    if (lexical::is_oneline_statement(r.tokens, r.token_count)) {
        out.line(r.indent, kFenceOff, r.ending);
        out.line(text, {}, r.ending);
        out.line(r.indent, kFenceOn, r.ending);
    } else {
        out.line(text, {}, r.ending);
    }
}

// Every line is rebuilt from its spaced tokens, each column filled after
// its text to the width of the column's widest entry, under the first
// line's indentation.
void emit_aligned_block(const BlockLine* lines, std::size_t n, bool add_fmt_tag, LineSink& out,
                        BlockScratch& s) {
    std::size_t total = 0;
    std::size_t columns = 0;
    bool any_joins = false;
    for (std::size_t k = 0; k < n; ++k) {
        total += lines[k].token_count;
        columns = std::max(columns, lines[k].token_count);
        any_joins = any_joins || lines[k].join_count != 0;
    }

    // The spaced tokens of all lines, one after the other.
    s.tokens.resize(total);
    s.space.resize(total);
    std::size_t base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const BlockLine& line = lines[k];
        std::copy(line.tokens, line.tokens + line.token_count, s.tokens.begin() + base);
        token_delimiters(line.tokens, line.token_count, s.space.data() + base);
        base += line.token_count;
    }

    // Tokens that continue one Python token (`0` `x1F`, `rb` `'y'`, `**`
    // `=`) stay touching: such a token loses its delimiter, and since no
    // fill may go inside a Python token, a column boundary that falls inside
    // one in any line is dropped for the whole block.
    s.merged.assign(columns, 0);
    if (any_joins) {
        base = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const BlockLine& line = lines[k];
            for (std::size_t j = 0; j < line.join_count; ++j) {
                const std::size_t i = line.joins[j];
                if (i < columns) s.merged[i] = 1;
                if (i >= line.token_count) continue;
                if (s.space[base + i] != 0) {
                    s.space[base + i] = 0;
                } else if (!s.tokens[base + i].empty() && s.tokens[base + i][0] == ' ') {
                    s.tokens[base + i].remove_prefix(1);
                }
            }
            base += line.token_count;
        }
    }
    s.column_of.resize(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        s.column_of[i] = i == 0 ? 0 : s.column_of[i - 1] + (s.merged[i] != 0 ? 0 : 1);
    }
    auto column_count = [&s](std::size_t token_count) {
        return token_count == 0 ? 0 : s.column_of[token_count - 1] + 1;
    };

    // Column widths: the widest spaced entry of each column, delimiter included.
    s.widths.assign(column_count(columns), 0);
    base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t entry = 0;
        for (std::size_t i = 0; i < lines[k].token_count; ++i) {
            if (i > 0 && s.column_of[i] != s.column_of[i - 1]) entry = 0;
            entry += s.space[base + i] + s.tokens[base + i].size();
            std::int32_t& width = s.widths[s.column_of[i]];
            width = std::max(width, static_cast<std::int32_t>(entry));
        }
        base += lines[k].token_count;
    }

    const std::string_view indent = lines[0].indent;
    if (add_fmt_tag) out.line(indent, kFenceOff, lines[0].ending);
    base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t count = lines[k].token_count;
        // Only a line with an entry in every column is filled.
        const bool fill = !s.widths.empty() && column_count(count) == s.widths.size();
        std::string& text = out.open();
        text.append(indent);
        const std::size_t body = text.size();
        std::size_t entry_start = body;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && s.column_of[i] != s.column_of[i - 1]) {
                if (fill) {
                    text.append(fill_count(s.widths[s.column_of[i - 1]], text.size() - entry_start),
                                ' ');
                }
                entry_start = text.size();
            }
            if (s.space[base + i] != 0) text.push_back(' ');
            text.append(s.tokens[base + i]);
        }
        // The last column's fill would go with the trailing white space.
        rtrim_from(text, body);
        out.close(lines[k].ending);
        base += count;
    }
    if (add_fmt_tag) out.line(indent, kFenceOn, lines[n - 1].ending);
}

}  // namespace

void emit_group(const BlockLine* lines, std::size_t n, bool add_fmt_tag, LineSink& out,
                BlockScratch& scratch) {
    if (n == 0) return;
    if (n == 1) {
        emit_lone_line(lines[0], out);
    } else {
        emit_aligned_block(lines, n, add_fmt_tag, out, scratch);
    }
}

}  // namespace zorbel::layout

namespace zorbel {

void PythonLineTokenizer::emit_block(std::vector<LineRecord>& group,
                                     std::vector<std::string>& output,
                                     bool add_fmt_tag) const {
    std::vector<std::vector<std::string_view>> views;
    views.reserve(group.size());
    std::vector<layout::BlockLine> lines(group.size());
    for (std::size_t k = 0; k < group.size(); ++k) {
        const LineRecord& r = group[k];
        views.emplace_back(r.tokens.begin(), r.tokens.end());
        lines[k] = layout::BlockLine{r.text,          r.indent,       views.back().data(),
                                     r.tokens.size(), r.joins.data(), r.joins.size(),
                                     {}};
    }
    layout::LineSink out(output);
    layout::BlockScratch scratch;
    layout::emit_group(lines.data(), lines.size(), add_fmt_tag, out, scratch);
    group.clear();
}

}  // namespace zorbel
