/*
 * Cuts a line into cells at its anchors and writes it back with those cells padded to the given
 * column widths. Cells, gaps and comments are views found by pointer arithmetic between tokens, so
 * the tokens and the body must lie in one buffer that outlives the views. cell_width measures a
 * cell as write_anchored writes it, which keeps widths computed beforehand in step with the
 * output.
 */
#include "layout/anchor_cells.hpp"

#include "layout/display_width.hpp"

namespace zorbel::layout {

namespace {

// The text of `body` from the start of token `a` to the end of token `b - 1`.
std::string_view span(const AnchoredLine& line, const char* from, std::size_t end_token) {
    // The end is exclusive and must be at least 1. Stopping at the last token's end leaves out the
    // white space before the next anchor or comment.
    const std::string_view last = line.tokens[end_token - 1];
    return std::string_view(from, static_cast<std::size_t>(last.data() + last.size() - from));
}

}  // namespace

std::string_view anchor_cell(const AnchoredLine& line, std::size_t j) {
    const char* from = j == 0 ? line.body.data() : line.tokens[line.anchors[j - 1]].data();
    const std::size_t end = j < line.anchor_count ? line.anchors[j] : line.code_end;
    return span(line, from, end);
}

// The gap after an assignment operator in cell `j`, as written (empty when
// the cell holds none).
std::string_view operator_gap(const AnchoredLine& line, std::size_t j) {
    // Only cell 1, which starts at the first anchor, can hold the gap. For `=1` the result is
    // empty but its data is not null, so callers test data() to tell it from no operator.
    if (line.operator_end == 0 || j != 1 || line.operator_end >= line.code_end) return {};
    const std::string_view op = line.tokens[line.operator_end - 1];
    const char* end = op.data() + op.size();
    return std::string_view(end, static_cast<std::size_t>(line.tokens[line.operator_end].data() - end));
}

std::size_t cell_width(Widths widths, const AnchoredLine& line, std::size_t j) {
    const std::string_view cell = anchor_cell(line, j);
    const std::string_view gap = operator_gap(line, j);
    // The written gap is swapped for one space: `=  1` gives 4 - 2 + 1 = 3, and `=1` gives 2 - 0 +
    // 1 = 3.
    return text_width(widths, cell) - gap.size() + (gap.data() != nullptr ? kAnchorGap : 0);
}

std::string_view written_code(const AnchoredLine& line) {
    return span(line, line.body.data(), line.code_end);
}

std::string_view comment_text(const AnchoredLine& line) {
    if (!line.has_comment) return {};
    const std::string_view c = line.tokens[line.code_end];
    return std::string_view(c.data(), static_cast<std::size_t>(line.body.data() + line.body.size() - c.data()));
}

std::string_view written_comment_gap(const AnchoredLine& line) {
    if (!line.has_comment) return {};
    const std::string_view code = written_code(line);
    const char* end = code.data() + code.size();
    return std::string_view(end, static_cast<std::size_t>(line.tokens[line.code_end].data() - end));
}

void write_anchored(Widths widths, const AnchoredLine& line, const std::size_t* columns,
                    std::size_t comment_at, std::string& out) {
    std::size_t width = 0;
    if (columns == nullptr) {
        const std::string_view code = written_code(line);
        out.append(code);
        width = text_width(widths, code);
    } else {
        for (std::size_t j = 0; j <= line.anchor_count; ++j) {
            const std::string_view cell = anchor_cell(line, j);
            const std::string_view gap = operator_gap(line, j);
            if (gap.data() == nullptr) {
                out.append(cell);
            } else {
                out.append(cell.data(), static_cast<std::size_t>(gap.data() - cell.data()));
                out.append(kAnchorGap, ' ');
                out.append(gap.data() + gap.size(), static_cast<std::size_t>(cell.data() + cell.size() - gap.data() - gap.size()));
            }
            const std::size_t w = cell_width(widths, line, j);
            if (j < line.anchor_count) {
                // With a column of 5 and a cell of 3, the pad is 2 + 1 = 3, so the next cell
                // starts 6 columns after this one.
                const std::size_t pad = (columns[j] > w ? columns[j] - w : 0) + kAnchorGap;
                out.append(pad, ' ');
                width += w + pad;
            } else {
                width += w;
            }
        }
    }
    if (!line.has_comment) return;
    // Tested first because kWritten is the largest size_t and would otherwise count as a huge
    // column.
    if (comment_at == kWritten) {
        out.append(written_comment_gap(line));
    } else {
        // With code 10 wide, a target of 14 gives 4 spaces; a target of 10 or less gives 2, so the
        // comment never touches the code.
        out.append(comment_at > width ? comment_at - width : kCommentGap, ' ');
    }
    out.append(comment_text(line));
}

}  // namespace zorbel::layout
