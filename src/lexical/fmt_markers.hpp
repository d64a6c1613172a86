// Recognition of the formatter-suppression comment lines `# fmt: off` and
// `# fmt: on` (any indentation, any spaces or tabs after `#` and after
// `fmt:`, trailing white space allowed), and of the trailing comment
// `# fmt: skip` that keeps its own line as it is; and of zorbel's own
// markers: the lines `# zorbel: off` / `# zorbel: on`, the trailing comment
// `# zorbel: skip`, and the skip mark zorbel appends to lines it protects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorbel::lexical {

enum class FmtMarker : std::uint8_t { None, Off, On, ZorbelOff, ZorbelOn };

// The marker that the whole `line` reads as a comment line, if any: `fmt:`
// or `zorbel:` followed by `off` or `on`. The caller makes sure the line
// does not begin inside a string.
FmtMarker fmt_marker(std::string_view line);

// The `# zorbel: off` regions open where a line begins. Regions nest: a
// `# zorbel: on` closes the innermost one open. A region also ends with the
// block it stands in, as a block ends in Python: at the first line of code
// that begins a statement indented less than the first such line after its
// `# zorbel: off`. Comment lines and blank lines end no region.
class ZorbelOffRegions {
public:
    // A comment line that reads as `marker`.
    void marker(FmtMarker marker);
    // A line of code that begins a statement (outside any string, bracket
    // and continued line): closes the regions whose block it ends.
    void statement(std::string_view line);
    bool active() const { return !open_.empty(); }

private:
    static constexpr std::size_t kNotYet = static_cast<std::size_t>(-1);
    // The indentation (in columns, tabs to multiples of 8) of each open
    // region's block, innermost last; kNotYet until its first statement.
    std::vector<std::size_t> open_;
};

// Whether `body`, a line's content without its indentation and trailing
// white space, ends in a comment whose last words are `# fmt: skip` (spaces
// or tabs allowed after `#` and after `fmt:`; the comment may hold other
// words before, as in `# noqa: E501  # fmt: skip`). A `#` inside a string
// literal starts no comment. The caller makes sure the line does not begin
// inside a string.
bool ends_with_fmt_skip(std::string_view body);

// Whether `body` (as for ends_with_fmt_skip) ends in a comment whose last
// words are `# fmt: skip` or `# zorbel: skip`: the line is kept as it is.
bool ends_with_skip(std::string_view body);

// `line` without the skip mark `mark` that zorbel appended to it (and the
// white space before the mark), or `line` itself when it does not end in
// that mark (trailing white space aside) after white space.
std::string_view without_skip_mark(std::string_view line, std::string_view mark);

// Whether `code` may hold a formatter fence or skip comment: somewhere `#`,
// spaces or tabs, `fmt:`, spaces or tabs, then `off`, `on` or `skip`. Every
// `# fmt: off`, `# fmt: on` and `# fmt: skip` comment, zorbel's own fence
// lines and skip marks among them, holds such bytes; most texts hold none
// (`fmt:` alone is common: `def unpack(fmt: str)`), and are read without
// looking for fences. Bytes inside a string literal count too.
bool holds_fmt_comment(std::string_view code);

// The number of spaces and tabs before the comment that ends `body` (as for
// ends_with_fmt_skip), or 0 when it ends in no comment or is one.
std::size_t trailing_comment_gap(std::string_view body);

}  // namespace zorbel::lexical
