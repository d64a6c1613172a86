// The anchors of a line: the few gaps between its tokens that the `pep8`
// style may pad so that what belongs together lines up, and the kind of
// line they make it. Everything here follows from the line's tokens and
// the brackets open where it begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lexical/open_brackets.hpp"

namespace zorbel::lexical {

enum class AnchorKind : std::uint8_t {
    None,
    // `target = value` (or augmented): the gap before the first assignment
    // operator at depth 0 of a one-line simple statement whose target holds
    // no depth-0 comma.
    Assign,
    // `name: T` / `name: T = v`: the gap after the `:`.
    Annotation,
    // A dict entry line (`"key": value,` inside `{}`) or a parameter line of
    // a `def` (`name: T = default,`): the gap after the `:`.
    Key,
    // A table row: the gaps after the commas at the items' depth, of an
    // entry line that holds two or more items, of an entry that is one
    // bracketed tuple, list or call, or of a one-line call statement or
    // decorator.
    Row,
};

// What the statement that holds a line inside brackets begins with.
enum class StatementHead : std::uint8_t { Other, Def, Import };

// The leading name or keyword of `body` (empty when it starts otherwise).
std::string_view leading_word(std::string_view body);

// The head of a statement whose first token is `first`.
StatementHead statement_head(std::string_view first);

struct LineAnchors {
    AnchorKind kind = AnchorKind::None;
    // The line closes every bracket it opens and none opened before it.
    bool complete = true;
    // Tokens [0, code_end) are code; a trailing comment after code is token
    // code_end (has_comment), and the gap before it is the comment anchor.
    std::uint32_t code_end = 0;
    bool has_comment = false;
    // Rows: the text before the first item (the callee and its bracket) and
    // the number of items; rows line up only with rows alike in both.
    std::string_view callee;
    std::uint32_t items = 0;
    // Assign: the token after the assignment operator.
    std::uint32_t operator_end = 0;
};

// The anchors of a line of `n` tokens (views into the line's body) that
// begins inside the brackets `at_start`, within a statement that begins
// with `head`. The token indices whose gap before them is an anchor are
// appended to `anchors`, left to right (none for a comment's).
// A line at module level (no indentation) that assigns to a dunder name
// (`__all__ = [...]`, `__version__: str = "1"`) has no anchor: checkers
// allow such lines before the imports only when spaced `name = value`.
LineAnchors find_anchors(const std::string_view* tokens, std::size_t n,
                         const BracketContext& at_start, StatementHead head, bool module_level,
                         std::vector<std::uint32_t>& anchors);

}  // namespace zorbel::lexical
