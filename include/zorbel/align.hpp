// Aligning a whole source text the way Python reads it.
#pragma once

#include <string>
#include <string_view>

namespace zorbel {

// Aligns `code` (UTF-8) with the line grouper of reformat_buffer. Lines end
// where Python's reader ends them: at CR LF, at a lone CR and at LF. Every
// output line is written with the ending of the source line it stands for
// (a fence line added next to a line takes that line's ending), so mixed
// endings stay mixed and bytes change only where lines are re-spaced. A last
// line without an ending stays without one, unless a fence line follows it.
// With `fences`, every aligned block is enclosed in fence comment lines.
std::string align(std::string_view code, bool fences);

}  // namespace zorbel
