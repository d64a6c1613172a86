// Writing the output lines of one group of source lines: a lone line copied
// through (fenced when it is a one-line compound statement), or an aligned
// block of several lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/line_sink.hpp"
#include "zorbel/style.hpp"

namespace zorbel::layout {

// One line of a group, as views; the viewed data outlive the emission.
struct BlockLine {
    std::string_view text;                  // the whole line
    std::string_view indent;                // its leading spaces and tabs
    const std::string_view* tokens = nullptr;
    std::size_t token_count = 0;
    // Indices of tokens that continue the Python token of the token before
    // them; read only for blocks of two or more lines.
    const std::uint32_t* joins = nullptr;
    std::size_t join_count = 0;
    // The line's own line ending, written after it where the sink keeps
    // endings; a fence line added next to it takes the same ending.
    std::string_view ending;
};

// A line that no aligned block rebuilds (a blank line, a line of a
// `# fmt: off` region, a line of a block that may not be aligned), as the
// style writes it: byte for byte, or without its trailing white space.
std::string_view unaligned_text(const Style& style, std::string_view line);

// Working vectors of the aligned-block layout, kept between groups so that
// a run of groups allocates once.
struct BlockScratch {
    std::vector<std::string_view> tokens;
    std::vector<std::uint8_t> space;
    std::vector<std::uint8_t> paddable;
    std::vector<std::uint8_t> merged;
    std::vector<std::size_t> column_of;
    std::vector<std::int32_t> widths;
};

// Writes the `n` lines of a group to `out` in `style`: nothing for an empty
// group, the lone line for one, an aligned block for more. Returns whether
// the alignment added spaces: some column was filled past a cell's text.
// Under statement fences with fences requested, a block in which fewer than
// `style.fence_min_lines` lines (at least one) need padding is copied as it
// stands, and the block's fences are left to the caller.
bool emit_group(const BlockLine* lines, std::size_t n, const Style& style, LineSink& out,
                BlockScratch& scratch);

}  // namespace zorbel::layout
