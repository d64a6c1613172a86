// Comparison of two token lists with identifiers, strings and numbers as
// wildcards. Two lines have the same pattern exactly when their tokens match.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// True when the `n` tokens of `a` and of `b` match position by position:
// the same class, and the same text where the class is Other.
bool tokens_match(const std::string_view* a, const std::string_view* b, std::size_t n);

}  // namespace zorbel::lexical
