// A layout style: every choice that makes one style's output differ from
// another's, held in one value and passed whole to the grouper and the
// emitter. A named style is a set of these values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorbel {

// The text between two tokens of a rebuilt line.
enum class Spacing : std::uint8_t {
    // Each token gets the delimiter of the class's spacing rules ("" or " ").
    Rebuilt,
    // The source's spacing class is kept (touching stays touching; spaces and
    // tabs become one space), apart from a few anchors that take PEP 8's
    // spacing: `,` `;` `:` (outside subscripts), assignments at bracket depth
    // 0 and inline comments.
    Kept,
};

// How wide a piece of text is when columns are filled.
enum class Widths : std::uint8_t {
    Bytes,           // one per byte of UTF-8
    DisplayColumns,  // one per code point, 2 for wide and fullwidth, 0 for combining
};

// Which tokens match one another in a line pattern.
enum class Patterns : std::uint8_t {
    // Identifiers match identifiers, strings strings, numbers numbers;
    // everything else (comments included) matches its own text only.
    ByClass,
    // Identifiers, strings and numbers all match one another, and any two
    // comments match; everything else matches its own text only.
    ByShape,
};

// The length that decides whether a line is near enough the group's first
// line (within 10) to join its group.
enum class Window : std::uint8_t {
    TrimmedBytes,       // the line's bytes, trailing white space left out
    NormalisedColumns,  // the body's display columns with every gap at its unpadded width
};

// How lines are gathered into aligned blocks.
enum class Grouping : std::uint8_t {
    // Lines of the same indentation, the same token pattern and lengths
    // within the window; every gap of the style's spacing may be padded.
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
};

inline constexpr std::string_view kModuleFenceOff = "#             fmt: off";
inline constexpr std::string_view kModuleFenceOn = "#             fmt: on";
inline constexpr std::string_view kBlackFenceOff = "# fmt: off";
inline constexpr std::string_view kBlackFenceOn = "# fmt: on";
// The line after a `# fmt: off` that zorbel wrote: it tells zorbel's own
// regions from regions that someone else fenced.
inline constexpr std::string_view kFenceMarker = "# zorbel: aligned";

struct Style {
    Spacing spacing = Spacing::Rebuilt;
    Widths widths = Widths::Bytes;
    Patterns patterns = Patterns::ByClass;
    Window window = Window::TrimmedBytes;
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
};

inline void spell_fences(Style& s, FenceSpelling spelling) {
    const bool black = spelling == FenceSpelling::Black;
    s.fence_off = black ? kBlackFenceOff : kModuleFenceOff;
    s.fence_on = black ? kBlackFenceOn : kModuleFenceOn;
    // `# fmt: off` alone is anyone's spelling; zorbel's own lines need a mark.
    s.fence_marker = black && s.statement_fences ? kFenceMarker : std::string_view{};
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
    s.spacing = Spacing::Kept;
    s.widths = Widths::DisplayColumns;
    s.patterns = Patterns::ByShape;
    s.window = Window::NormalisedColumns;
    s.grouping = Grouping::Sections;
    s.copy_unaligned_lines = true;
    s.fence_oneline_statements = false;
    s.fence_blocks = fences;
    s.statement_fences = true;
    spell_fences(s, spelling);
    return s;
}

}  // namespace zorbel
