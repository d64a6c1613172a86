// Whether a line is a compound statement with its body on the same line
// (`if x: return y`).
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// Looks at the first of the `n` raw tokens and at the token after the first ":".
bool is_oneline_statement(const std::string_view* tokens, std::size_t n);

// True when a line whose first token is `token` can be a one-line statement
// at all: the token opens a compound statement that may carry its body.
bool opens_oneline_statement(std::string_view token);

}  // namespace zorbel::lexical
