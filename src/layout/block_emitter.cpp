#include "layout/block_emitter.hpp"

#include <algorithm>

#include "layout/column_fill.hpp"
#include "layout/display_width.hpp"
#include "layout/token_gaps.hpp"
#include "layout/trim.hpp"
#include "lexical/oneline_statement.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::layout {

namespace {

// A lone line is copied through: byte for byte, or without its trailing
// white space, as the style says; a one-line compound statement is fenced
// when the style fences those.
void emit_lone_line(const BlockLine& r, const Style& style, LineSink& out) {
    const std::string_view text = unaligned_text(style, r.text);
    if (style.fence_oneline_statements && lexical::is_oneline_statement(r.tokens, r.token_count)) {
        out.line(r.indent, style.fence_off, r.ending);
        if (!style.fence_marker.empty()) out.line(r.indent, style.fence_marker, r.ending);
        out.line(text, {}, r.ending);
        out.line(r.indent, style.fence_on, r.ending);
    } else {
        out.line(text, {}, r.ending);
    }
}

// Every line is rebuilt from its tokens and the gaps the style gives them,
// under the first line's indentation. A gap that every line may pad is a
// column boundary; the others are welded, block-wide, into one cell. Each
// cell but the last is filled after its text to its column's width.
bool emit_aligned_block(const BlockLine* lines, std::size_t n, const Style& style, LineSink& out,
                        BlockScratch& s) {
    std::size_t total = 0;
    std::size_t columns = 0;
    for (std::size_t k = 0; k < n; ++k) {
        total += lines[k].token_count;
        columns = std::max(columns, lines[k].token_count);
    }

    // The tokens and gaps of all lines, one after the other.
    s.tokens.resize(total);
    s.space.resize(total);
    s.paddable.resize(total);
    s.merged.assign(columns, 0);
    std::size_t base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const BlockLine& line = lines[k];
        std::copy(line.tokens, line.tokens + line.token_count, s.tokens.begin() + base);
        token_gaps(line, s.space.data() + base, s.paddable.data() + base);
        for (std::size_t i = 0; i < line.token_count; ++i) {
            if (s.paddable[base + i] == 0) {
                s.merged[i] = 1;
                // A token handed over with its delimiter (emit_block) loses it
                // where it must touch.
                if (s.space[base + i] == 0 && !s.tokens[base + i].empty() &&
                    s.tokens[base + i][0] == ' ') {
                    s.tokens[base + i].remove_prefix(1);
                }
            }
        }
        base += line.token_count;
    }
    if (columns > 0) s.merged[0] = 0;
    s.column_of.resize(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        s.column_of[i] = i == 0 ? 0 : s.column_of[i - 1] + (s.merged[i] != 0 ? 0 : 1);
    }
    auto column_count = [&s](std::size_t token_count) {
        return token_count == 0 ? 0 : s.column_of[token_count - 1] + 1;
    };

    // A block without a column boundary has nothing to align: under a style
    // that copies unaligned lines, it is copied as it stands.
    if (style.copy_unaligned_lines && column_count(columns) <= 1) {
        for (std::size_t k = 0; k < n; ++k) out.line(lines[k].text, {}, lines[k].ending);
        return false;
    }

    // Column widths: the widest entry of each column, its leading gap included.
    s.widths.assign(column_count(columns), 0);
    base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t entry = 0;
        for (std::size_t i = 0; i < lines[k].token_count; ++i) {
            if (i > 0 && s.column_of[i] != s.column_of[i - 1]) entry = 0;
            entry += s.space[base + i] + text_width(style.widths, s.tokens[base + i]);
            std::int32_t& width = s.widths[s.column_of[i]];
            width = std::max(width, static_cast<std::int32_t>(entry));
        }
        base += lines[k].token_count;
    }

    // Padding: a filled line whose cell falls short of its column's width.
    // Under statement fences with fences requested, the padded lines are
    // counted up to the least number that pays for a fence.
    const std::size_t wanted =
        style.statement_fences && style.fence_blocks ? std::max<std::size_t>(style.fence_min_lines, 1) : 1;
    std::size_t padded = 0;
    base = 0;
    for (std::size_t k = 0; k < n && padded < wanted; ++k) {
        const std::size_t count = lines[k].token_count;
        const bool fill = !s.widths.empty() && column_count(count) == s.widths.size();
        std::size_t entry = 0;
        bool line_padded = false;
        for (std::size_t i = 0; i < count && fill && !line_padded; ++i) {
            if (i > 0 && s.column_of[i] != s.column_of[i - 1]) {
                line_padded = fill_count(s.widths[s.column_of[i - 1]], entry) > 0;
                entry = 0;
            }
            entry += s.space[base + i] + text_width(style.widths, s.tokens[base + i]);
        }
        padded += line_padded ? 1 : 0;
        base += count;
    }
    if (style.statement_fences && style.fence_blocks && padded < wanted) {
        for (std::size_t k = 0; k < n; ++k) out.line(lines[k].text, {}, lines[k].ending);
        return false;
    }

    const bool fenced = style.fence_blocks && !style.statement_fences;
    const std::string_view indent = lines[0].indent;
    if (fenced) {
        out.line(indent, style.fence_off, lines[0].ending);
        if (!style.fence_marker.empty()) out.line(indent, style.fence_marker, lines[0].ending);
    }
    base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t count = lines[k].token_count;
        // Only a line with an entry in every column is filled.
        const bool fill = !s.widths.empty() && column_count(count) == s.widths.size();
        std::string& text = out.open();
        text.append(indent);
        const std::size_t body = text.size();
        std::size_t entry = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && s.column_of[i] != s.column_of[i - 1]) {
                if (fill) text.append(fill_count(s.widths[s.column_of[i - 1]], entry), ' ');
                entry = 0;
            }
            text.append(s.space[base + i], ' ');
            text.append(s.tokens[base + i]);
            entry += s.space[base + i] + text_width(style.widths, s.tokens[base + i]);
        }
        // The last column's fill would go with the trailing white space.
        rtrim_from(text, body);
        out.close(lines[k].ending);
        base += count;
    }
    if (fenced) out.line(indent, style.fence_on, lines[n - 1].ending);
    return padded > 0;
}

}  // namespace

std::string_view unaligned_text(const Style& style, std::string_view line) {
    return style.copy_unaligned_lines ? line : rtrim_view(line);
}

bool emit_group(const BlockLine* lines, std::size_t n, const Style& style, LineSink& out,
                BlockScratch& scratch) {
    if (n == 0) return false;
    if (n == 1) {
        emit_lone_line(lines[0], style, out);
        return false;
    }
    return emit_aligned_block(lines, n, style, out, scratch);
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
    layout::emit_group(lines.data(), lines.size(), grid_style(add_fmt_tag), out, scratch);
    group.clear();
}

}  // namespace zorbel
