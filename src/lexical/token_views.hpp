// Views of a token list, for the member functions that take strings and
// hand them to the view-based stages.
#pragma once

#include <string_view>
#include <vector>

#include "zorbel/types.hpp"

namespace zorbel::lexical {

inline std::vector<std::string_view> token_views(const TokenList& tokens) {
    return std::vector<std::string_view>(tokens.begin(), tokens.end());
}

}  // namespace zorbel::lexical
