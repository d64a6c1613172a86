// The one exception to "comments equal" in the equivalence check: the
// comments zorbel itself writes around and beside aligned code. The result
// may add or drop such a comment, and no other.
#pragma once

#include <string_view>

namespace zorbel::verify {

enum class Fence {
    No,             // anyone's comment: it must stay
    Yes,            // zorbel's own: it may come and go
    NeedsMarkNext,  // zorbel's own only when the next comment is the fence marker
};

// How the comment `text` (trailing white space removed) counts. To accept a
// new spelling of zorbel's own comments, add it to the table in
// fence_comments.cpp.
Fence fence_comment(std::string_view text);

// Whether `text` is the marker that must follow a NeedsMarkNext comment.
bool is_fence_marker(std::string_view text);

}  // namespace zorbel::verify
