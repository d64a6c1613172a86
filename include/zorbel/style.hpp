// A layout style: every choice that makes one style's output differ from
// another's, held in one value and passed whole to the grouper and the
// emitter. A named style is a set of these values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorbel {

// How wide a piece of text is when columns are filled.
enum class Widths : std::uint8_t {
    Bytes,           // one per byte of UTF-8
    DisplayColumns,  // one per code point, 2 for wide and fullwidth, 0 for combining
};

// How lines are gathered into aligned blocks.
enum class Grouping : std::uint8_t {
    // Lines of the same indentation and the same token pattern (identifiers,
    // strings and numbers match their own class, every other token its own
    // text) whose lengths without trailing white space are within 10 of the
    // group's first line; every gap between tokens is spaced by the class's
    // rules and may be padded.
    Window,
    // Runs of lines of one kind (assignment, annotation, key, row), split
    // into sections where a key is an outlier or a line would pass the line
    // length; only the anchors of the kind (and a trailing comment) are
    // padded, and the rest of each line stays as written.
    Sections,
};

// The line length that no padding may pass, when none is given.
inline constexpr std::size_t kDefaultLineLength = 88;

// How fence lines are spelled.
enum class FenceSpelling : std::uint8_t {
    Module,  // `#             fmt: off` / `#             fmt: on`
    Black,   // `# fmt: off` / `# fmt: on`
    // A trailing mark on the last line of each protected statement (under
    // statement fences; elsewhere as Module).
    Skip,
};

inline constexpr std::string_view kModuleFenceOff = "#             fmt: off";
inline constexpr std::string_view kModuleFenceOn = "#             fmt: on";
inline constexpr std::string_view kBlackFenceOff = "# fmt: off";
inline constexpr std::string_view kBlackFenceOn = "# fmt: on";
// The line after a `# fmt: off` that zorbel wrote: it tells zorbel's own
// regions from regions that someone else fenced.
inline constexpr std::string_view kFenceMarker = "# zorbel: aligned";
// The trailing comment that zorbel appends, after two spaces, to the last line
// of a statement it protects with a skip mark; a user's `# fmt: skip` lacks
// the `# zorbel` before it.
inline constexpr std::string_view kSkipMark = "# zorbel  # fmt: skip";

struct Style {
    Widths widths = Widths::Bytes;
    Grouping grouping = Grouping::Window;
    // Under Grouping::Sections, the display columns no padded line may pass.
    std::size_t line_length = kDefaultLineLength;
    // Lines that are not rebuilt as part of an aligned block (lone lines,
    // blank lines, `# fmt: off` regions) are copied byte for byte; otherwise
    // they lose their trailing white space.
    bool copy_unaligned_lines = false;
    // A lone one-line compound statement (`if x: return y`) is fenced.
    bool fence_oneline_statements = true;
    // Every aligned block of two or more lines is fenced.
    bool fence_blocks = false;
    std::string_view fence_off = kModuleFenceOff;
    std::string_view fence_on = kModuleFenceOn;
    // A comment line written right after each opening fence line (none when
    // empty).
    std::string_view fence_marker = {};
    // Fences go around whole statements, never inside brackets, and only
    // around blocks whose alignment added spaces; a block that no fence
    // would protect is not aligned. Regions between zorbel's own fences are
    // aligned again on every run; other fenced regions stay as they are.
    bool statement_fences = false;
    // Under statement fences without fences requested: zorbel's own fence
    // pairs and skip marks found in the text are kept (the lines inside are
    // aligned again) and none is added; otherwise they are removed.
    bool keep_own_fences = false;
    // Under statement fences: protect statements with a trailing kSkipMark
    // (a pair, spelled as Black, where a mark cannot hold the alignment).
    bool skip_marks = false;
    // Under statement fences with fences requested: a block is aligned only
    // when at least this many of its lines get padding.
    std::size_t fence_min_lines = 1;
};

inline void spell_fences(Style& s, FenceSpelling spelling) {
    // Skip marks go on statements; without statement fences (the grid
    // style) they fall back to the module's fence lines.
    s.skip_marks = spelling == FenceSpelling::Skip && s.statement_fences;
    const bool black = spelling == FenceSpelling::Black || s.skip_marks;
    s.fence_off = black ? kBlackFenceOff : kModuleFenceOff;
    s.fence_on = black ? kBlackFenceOn : kModuleFenceOn;
    // `# fmt: off` alone is anyone's spelling; zorbel's own lines need a mark.
    s.fence_marker = black ? kFenceMarker : std::string_view{};
}

// The class's own layout: every token of a rebuilt line spaced by fixed
// rules, each token a column, widths in bytes.
inline Style grid_style(bool fences, FenceSpelling spelling = FenceSpelling::Module) {
    Style s;
    s.fence_blocks = fences;
    spell_fences(s, spelling);
    return s;
}

// Alignment of sections at anchors: the `=` of assignments, the type of an
// annotation, the value of a key, the cells of a table row and trailing
// comments line up across a run of lines of one kind; everything else stays
// as written. Widths are display columns.
inline Style pep8_style(bool fences, FenceSpelling spelling = FenceSpelling::Module) {
    Style s;
    s.widths = Widths::DisplayColumns;
    s.grouping = Grouping::Sections;
    s.copy_unaligned_lines = true;
    s.fence_oneline_statements = false;
    s.fence_blocks = fences;
    s.statement_fences = true;
    spell_fences(s, spelling);
    return s;
}

}  // namespace zorbel
