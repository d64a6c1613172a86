// The one exception to "comments equal" in the equivalence check: the
// comments zorbel itself writes around and beside aligned code. The result
// may add or drop such a comment, and no other.
#pragma once

#include <string_view>

namespace zorbel::verify {

// Whether the comment `text` (trailing white space removed) is one zorbel
// writes on a line of its own or as a whole trailing comment. To accept a new
// spelling, add it to the table in fence_comments.cpp.
bool is_own_comment(std::string_view text);

// The comment `text` (trailing white space removed) without the skip mark
// zorbel appends to a statement's own trailing comment (`# pixels  # zorbel
// # fmt: skip` gives `# pixels`); `text` itself when it holds no such mark.
std::string_view without_own_mark(std::string_view text);

}  // namespace zorbel::verify
