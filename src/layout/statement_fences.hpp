// Where fences go when they go around whole statements, and writing them.
// Formatters honour fence lines only between statements, so an aligned
// block inside brackets is protected by fences around the statement that
// holds it, from its first line (its first decorator) to its last, at that
// statement's indentation. A block is fenced only when its alignment added
// spaces; with fences requested, a one-line compound statement is fenced
// too, so that a formatter does not split it.
//
// Under skip marks, a statement that holds a padded line gets zorbel's
// trailing skip mark on its last line instead (a run of one-line statements,
// one on each padded line; a line that alignment left as the formatter wrote
// it gets none); only where a mark cannot hold the alignment (a padded
// trailing comment, whose gap the formatters set to two spaces; a line that
// the mark would push past 88 columns; a line that begins inside a string; a
// line that holds a body after its header's colon, which Black moves) does a
// fence pair go around it, and where no pair may go either (between a
// header and its body; above a definition without two blank lines above
// it, or after the imports), the block is written as it was; so is a block
// whose padding pushes a line past 88 columns. Fence pairs
// at one indentation with only blank and comment lines between them become
// one. Without fences requested, zorbel's own fences and marks that the text
// holds are kept (when the style keeps them) and no other is added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexical/statement_map.hpp"
#include "zorbel/line_selection.hpp"
#include "zorbel/style.hpp"

namespace zorbel::layout {

class StatementFences {
public:
    // `selection` numbers the map's lines from 1. With line ranges in it, a
    // one-line statement is fenced only where it is selected, and zorbel's
    // own fenced regions stay fenced: byte for byte where no new fence
    // crosses them, and within the new fences where one does.
    StatementFences(const lexical::StatementMap& map, const Style& style, const LineSelection& selection)
        : map_(map), style_(style), selection_(selection) {}

    // Whether the block on lines [first, last] of the map may be aligned:
    // always without fences; with them, only where a fence pair around its
    // statements is honoured (or a skip mark), crosses no one else's fence,
    // does not follow an import line directly and holds no import line.
    bool may_align(std::size_t first, std::size_t last) const;

    // Whether a region that zorbel protected earlier and that stays as it is
    // begins or ends right before line `k` of the map: without fences
    // requested, its fence lines are kept where they stand, so no section
    // reaches across them.
    bool kept_boundary_before(std::size_t k) const;

    // Whether zorbel protected any of lines [first, last] of the map before
    // (its skip mark on the line, or its own fence pair around it): a
    // section found aligned there is zorbel's and stays protected; one found
    // aligned elsewhere is the author's, and zorbel does not claim it.
    bool protected_before(std::size_t first, std::size_t last) const;

    // Whether the trailing comments of lines [first, last] of the map may be
    // padded: not, without fences requested, where a line keeps zorbel's own
    // skip mark, since the formatters set the gap before a comment to two
    // spaces even on a line they skip.
    bool may_pad_comments(std::size_t first, std::size_t last) const;

    // The aligned block on lines [first, last] holds padding: on the lines
    // `padded` (lines of the map), or, without them, on every line. Under
    // skip marks only the statements that hold a padded line are marked: a
    // formatter leaves a line with minimal gaps as it is.
    void protect(std::size_t first, std::size_t last, const std::vector<std::uint32_t>& padded);
    void protect(std::size_t first, std::size_t last);

    // What the text held before zorbel padded it, where zorbel's protection
    // is taken off or may be: under skip marks, lines of the map as they
    // stood (an empty view for a line that stands so in the map), for the
    // blocks that are written back as they were; and per line of the map
    // (none when empty) whether zorbel padded the gap before its trailing
    // comment. Both must outlive this.
    void unpadded_lines(const std::vector<std::string_view>& before,
                        const std::vector<std::uint8_t>& comment_padded) {
        before_ = &before;
        comment_padded_ = &comment_padded;
    }

    // Whether zorbel padded the gap before the trailing comment of line `k`
    // of the map, under its own protection.
    bool comment_padded_before(std::size_t k) const {
        return comment_padded_ != nullptr && k < comment_padded_->size() && (*comment_padded_)[k] != 0;
    }

    // Whether write() could only give each line its own ending back: no
    // fences requested, and none of zorbel's own fences and marks kept. The
    // grouper may then write each line with its ending itself.
    bool writes_endings_only() const;

    // `aligned` holds the map's lines as the grouper wrote them, each followed
    // by a line feed; returns them with their own endings and the fence
    // lines, each fence line with the ending of the line next to it. Text
    // whose line count does not match the map comes back as it is.
    std::string write(std::string_view aligned);

private:
    bool fenceable(std::size_t first, std::size_t last) const;
    // Whether line `a` opens a definition with only blank lines between it
    // and an import line above.
    bool definition_after_imports(std::size_t a) const;
    bool selected(std::size_t first, std::size_t last) const;
    // Whether nothing but blank and comment lines stands between lines `a`
    // and `b` (exclusive), and none of them is fenced by others.
    bool only_comments_between(std::size_t a, std::size_t b) const;
    // Whether line `a` is the first statement of a block (the nearest line
    // above that is not blank is indented less) with a blank line above it.
    bool opens_after_blank_line(std::size_t a) const;
    // Under skip marks: the lines that get a mark, the padded blocks that a
    // fence pair protects instead (added to ranges_), and in `lines` the
    // blocks that nothing protects written back as they were.
    std::vector<std::uint32_t> place_marks(std::vector<std::string_view>& lines);
    // Line `k` of the map as it stood before zorbel padded it.
    std::string_view as_before(std::size_t k) const;

    const lexical::StatementMap& map_;
    const Style& style_;
    const LineSelection& selection_;
    const std::vector<std::string_view>* before_ = nullptr;
    const std::vector<std::uint8_t>* comment_padded_ = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
    // Under skip marks: the padded blocks, as lines of the map, and per line
    // of the map whether it got padding.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks_;
    std::vector<std::uint8_t> padded_;
};

}  // namespace zorbel::layout
