// Splitting one line of Python source into its tokens.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// Writes the tokens of `line` to `out`, which has room for line.size()
// views, as views into `line` in line order, and returns their number. No
// token is empty; white space appears only inside strings and comments.
std::size_t tokenize_views(std::string_view line, std::string_view* out);

}  // namespace zorbel::lexical
