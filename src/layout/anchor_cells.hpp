// The layout of a line aligned at its anchors: the line is cut at its
// anchor gaps into cells; each gap is written at its PEP 8 width (one space,
// two before a trailing comment) and then padded, so that the cell after it
// starts at its section's column. Everything else stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zorbel/style.hpp"

namespace zorbel::layout {

// The PEP 8 width of an anchor gap, and of the gap before a trailing comment.
inline constexpr std::size_t kAnchorGap = 1;
inline constexpr std::size_t kCommentGap = 2;

// One line of a run, as views into its text.
struct AnchoredLine {
    std::string_view body;  // without indentation and trailing white space
    const std::string_view* tokens = nullptr;  // views into `body`
    std::size_t code_end = 0;                  // tokens before a trailing comment
    bool has_comment = false;                  // token code_end is one
    const std::uint32_t* anchors = nullptr;    // a gap before each of these tokens
    std::size_t anchor_count = 0;
    // An assignment: the operator ends before this token, and the gap after
    // it is one space, as on its other side (0: no operator).
    std::size_t operator_end = 0;
};

// The cell `j` of `line` (0 <= j <= anchor_count): the text between two
// anchor gaps; the last ends with the code.
std::string_view anchor_cell(const AnchoredLine& line, std::size_t j);

// The display width of cell `j` as an aligned line writes it.
std::size_t cell_width(Widths widths, const AnchoredLine& line, std::size_t j);

// The code of the line as written (no trailing comment, no gap before it).
std::string_view written_code(const AnchoredLine& line);

// The trailing comment (empty when none) and the gap before it as written.
std::string_view comment_text(const AnchoredLine& line);
std::string_view written_comment_gap(const AnchoredLine& line);

// The gap after an assignment operator in cell `j`, as written (a null view
// when the cell holds no operator).
std::string_view operator_gap(const AnchoredLine& line, std::size_t j);

// Appends the body of `line` to `out`: with `columns` (the widths of its
// section's columns, one per anchor), its cells at those columns, otherwise
// its code as written; then its comment, starting `comment_at` columns
// after the body's start, or after its gap as written when comment_at is
// kWritten.
inline constexpr std::size_t kWritten = static_cast<std::size_t>(-1);
void write_anchored(Widths widths, const AnchoredLine& line, const std::size_t* columns,
                    std::size_t comment_at, std::string& out);

}  // namespace zorbel::layout
