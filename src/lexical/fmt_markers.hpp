// Recognition of the formatter-suppression comment lines `# fmt: off` and
// `# fmt: on` (any indentation, any spaces or tabs after `#` and after
// `fmt:`, trailing white space allowed).
#pragma once

#include <cstdint>
#include <string_view>

namespace zorbel::lexical {

enum class FmtMarker : std::uint8_t { None, Off, On };

// The marker that the whole `line` reads as a comment line, if any. The
// caller makes sure the line does not begin inside a string.
FmtMarker fmt_marker(std::string_view line);

}  // namespace zorbel::lexical
