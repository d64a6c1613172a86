// Where a string literal that starts on a line ends on that line.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorbel::lexical {

// Scans the literal whose opening quote stands at `quote` and returns the
// position just past its end. A literal that does not close on the line runs
// to its end; a backslash as the last byte can put the result at size() + 1.
std::size_t scan_string_end(std::string_view line, std::size_t quote);

}  // namespace zorbel::lexical
