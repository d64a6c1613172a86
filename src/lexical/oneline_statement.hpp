// Whether a line is a compound statement with its body on the same line
// (`if x: return y`).
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// Looks at the first of the `n` raw tokens and at the token after the first ":".
bool is_oneline_statement(const std::string_view* tokens, std::size_t n);

}  // namespace zorbel::lexical
