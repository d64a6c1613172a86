// The one exception to "comments equal" in the equivalence check: the
// comments zorbel itself writes around and beside aligned code. The result
// may add or drop such a comment, and no other.
#pragma once

#include <string_view>

namespace zorbel::verify {

// Whether the comment `text` (trailing white space removed) is one zorbel
// writes. To accept a new spelling, add it to the table in fence_comments.cpp.
bool is_own_comment(std::string_view text);

}  // namespace zorbel::verify
