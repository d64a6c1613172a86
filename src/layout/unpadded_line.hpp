// A line of the pep8 style without the padding at its anchors: what the
// line was before zorbel aligned it, as far as alignment can tell. Used on
// the lines that zorbel protected, when their protection is taken off or
// replaced, so that a line left unaligned by the new run does not keep the
// padding of the old one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lexical/line_anchors.hpp"
#include "lexical/open_brackets.hpp"

namespace zorbel::layout {

// A gap at an anchor of a line: the byte offsets in the line where it
// starts and ends, and its PEP 8 width (one space; two before a trailing
// comment).
struct AnchorGap {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t width = 0;
};

// The anchor gaps of `line` (without its line ending), left to right, found
// as the pep8 style finds them for a line that begins inside `at_start` in
// a statement led by `head`; none for a line that closes a bracket opened
// before it, which alignment leaves as written.
std::vector<AnchorGap> anchor_gaps(std::string_view line, const lexical::BracketContext& at_start,
                                   lexical::StatementHead head);

// `line` with each gap of `narrow` (gaps of anchor_gaps, left to right)
// that holds only spaces and is wider than its PEP 8 width narrowed to it.
std::string narrowed_line(std::string_view line, const std::vector<AnchorGap>& narrow);

}  // namespace zorbel::layout
