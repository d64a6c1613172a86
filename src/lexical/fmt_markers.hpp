// Recognition of the formatter-suppression comment lines `# fmt: off` and
// `# fmt: on` (any indentation, any spaces or tabs after `#` and after
// `fmt:`, trailing white space allowed), and of the trailing comment
// `# fmt: skip` that keeps its own line as it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorbel::lexical {

enum class FmtMarker : std::uint8_t { None, Off, On };

// The marker that the whole `line` reads as a comment line, if any. The
// caller makes sure the line does not begin inside a string.
FmtMarker fmt_marker(std::string_view line);

// Whether `body`, a line's content without its indentation and trailing
// white space, ends in a comment whose last words are `# fmt: skip` (spaces
// or tabs allowed after `#` and after `fmt:`; the comment may hold other
// words before, as in `# noqa: E501  # fmt: skip`). A `#` inside a string
// literal starts no comment. The caller makes sure the line does not begin
// inside a string.
bool ends_with_fmt_skip(std::string_view body);

}  // namespace zorbel::lexical
