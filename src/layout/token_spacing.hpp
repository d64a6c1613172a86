// The spacing rules: which tokens of a line take a one-space delimiter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorbel::layout {

// Sets space[i], for each of the `n` tokens, to 1 when token i is written
// after a single space and to 0 when it touches the token before it. Token
// 0 never takes a delimiter. A delimiter depends only on the tokens up to
// its own.
void token_delimiters(const std::string_view* tokens, std::size_t n, std::uint8_t* space);

}  // namespace zorbel::layout
