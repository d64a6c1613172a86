// What a line of a section says about whether its section reads as a table:
// the shapes the default style leaves as written (values that repeat their
// key, rows of small numbers, an annotation's default) and the columns at
// which the line's anchors already stand.
#pragma once

#include <cstddef>

#include "layout/anchor_cells.hpp"
#include "lexical/line_anchors.hpp"
#include "zorbel/style.hpp"

namespace zorbel::reformat {

// `"name": self.name`, `name: obj.name`, `self.x = x`: the value is a name
// or dotted name whose last part is the key (or the target's last name).
bool repeats_key(const layout::AnchoredLine& line, lexical::AnchorKind kind);

// Every token of the code is a number of at most two characters, a bracket,
// a comma or a sign: `(1, 2),`.
bool small_number_row(const layout::AnchoredLine& line);

// Several items of the enclosing bracket on one line, each a single name or
// string: `'ASCII', 'BooleanIO', 'CharIO',` (a list of words wrapped to the
// line, not the row of a table).
bool word_list_row(const layout::AnchoredLine& line);

// An annotation or parameter with `= default` after its type.
bool has_default(const layout::AnchoredLine& line);

// An assignment with more than one target: `a = b = f()`.
bool chained_assignment(const layout::AnchoredLine& line, lexical::AnchorKind kind);

// The display column (from the body's start) at which anchor `j` stands as
// written, and whether the gap before it is at least `min_gap` wide.
std::size_t written_column(Widths widths, const layout::AnchoredLine& line, std::size_t j);
bool written_gap_at_least(const layout::AnchoredLine& line, std::size_t j, std::size_t min_gap);
// The width of the white space written before anchor `j`.
std::size_t written_gap(const layout::AnchoredLine& line, std::size_t j);

}  // namespace zorbel::reformat
