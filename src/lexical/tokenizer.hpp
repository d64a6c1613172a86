// Splitting one line of Python source into its tokens.
#pragma once

#include <string_view>
#include <vector>

namespace zorbel::lexical {

// Appends the tokens of `line` to `out` as views into `line`, in line order.
// No token is empty; white space appears only inside strings and comments.
void tokenize_views(std::string_view line, std::vector<std::string_view>& out);

}  // namespace zorbel::lexical
