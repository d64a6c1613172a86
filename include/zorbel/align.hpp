// Aligning a whole source text in a chosen style: the module-level entry
// point of the core, beside the class's own methods.
#pragma once

#include <string>
#include <string_view>

#include "zorbel/style.hpp"

namespace zorbel {

// Aligns the lines of `code` in `style`. Lines end at line feeds; a final
// line feed starts no further line, and every output line is followed by a
// line feed.
std::string align(std::string_view code, const Style& style);

}  // namespace zorbel
