// Splitting one line of Python source into its tokens.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// Writes the tokens of `line` to `out`, which has room for line.size()
// views (or for `max_tokens`, if fewer), as views into `line` in line
// order, and returns their number. No token is empty; white space appears
// only inside strings and comments. With `max_tokens`, only the first
// `max_tokens` tokens are read.
std::size_t tokenize_views(std::string_view line, std::string_view* out,
                           std::size_t max_tokens = static_cast<std::size_t>(-1));

}  // namespace zorbel::lexical
