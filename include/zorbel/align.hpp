// Aligning a whole source text the way Python reads it, in a chosen style.
#pragma once

#include <string>
#include <string_view>

#include "zorbel/style.hpp"

namespace zorbel {

// Aligns `code` (UTF-8) in `style` with the line grouper of reformat_buffer.
// Lines end where Python's reader ends them: at CR LF, at a lone CR and at
// LF. Every output line is written with the ending of the source line it
// stands for (a fence line added next to a line takes that line's ending),
// so mixed endings stay mixed and bytes change only where lines are
// re-spaced. A last line without an ending stays without one, unless a fence
// line follows it.
std::string align(std::string_view code, const Style& style);

}  // namespace zorbel
