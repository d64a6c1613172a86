// The one exception to "comments equal" in the equivalence check: the
// comments zorbel itself writes around and beside aligned code. The result
// may add or drop such a comment where zorbel writes it, and no other.
#pragma once

#include <string_view>

namespace zorbel::verify {

// The comments zorbel writes, told apart by where they may stand.
enum class OwnComment {
    None,         // anyone's
    ModuleFence,  // `#             fmt: off` or `on`, alone on its line
    BlackOff,     // `# fmt: off`: zorbel's only when the marker line follows
    BlackOn,      // `# fmt: on`: zorbel's only when it closes a region of its own
    Marker,       // `# zorbel: aligned`, the line after zorbel's own `# fmt: off`
    SkipMark,     // `# zorbel  # fmt: skip` as a statement's whole trailing comment
};

// What the comment `text` (trailing white space removed) may be of zorbel's.
// To accept a new spelling, add it to the table in fence_comments.cpp.
OwnComment own_comment(std::string_view text);

// The comment `text` (trailing white space removed) without the skip mark
// zorbel appends, after two spaces, to a statement's own trailing comment
// (`# pixels  # zorbel  # fmt: skip` gives `# pixels`); `text` itself when
// it does not end so.
std::string_view without_own_mark(std::string_view text);

// Whether the line after the one that `at` stands on (at a comment's end)
// holds only the marker comment, white space around it.
bool marker_follows(std::string_view text, std::size_t at);

}  // namespace zorbel::verify
