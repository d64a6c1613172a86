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

// The kinds of anchor a style may align; a set of them is a bitmask.
enum class AlignKind : std::uint8_t {
    Assign = 1,       // the `=` of assignments
    Annotation = 2,   // the type after a variable's `:`
    Key = 4,          // the value after a dict key's `:`
    Row = 8,          // the cells of a table row, decorator or call statement
    Comment = 16,     // trailing comments
    Parameter = 32,   // anything inside the parentheses of a `def`
};
inline constexpr std::uint8_t kAllKinds = 63;
inline constexpr bool has_kind(std::uint8_t kinds, AlignKind k) {
    return (kinds & static_cast<std::uint8_t>(k)) != 0;
}

// Under Grouping::Sections: which sections are aligned. The defaults align
// every section of two lines or more; `tables()` keeps only what reads as
// a table down a column.
struct SectionPolicy {
    std::uint8_t kinds = kAllKinds;
    // A section of fewer lines (anchors) is left as written; trailing
    // comments line up over at least comment_min_lines lines.
    std::size_t min_lines = 2;
    std::size_t comment_min_lines = 2;
    // A section in which some line would gain more columns than this is
    // left as written.
    std::size_t max_gain = static_cast<std::size_t>(-1);
    // A run of lines of one kind is aligned whole or not at all: where the
    // outlier rule or the line length would split it, or a line next to it
    // is a row of the same table that cannot join it (another item count,
    // the bracket that opens or closes the table on it), it stays as written.
    bool whole_runs = false;
    // A section whose anchors (or trailing comments) already share one
    // column, with at least the anchor's gap on every line, stays as written.
    bool keep_aligned = false;
    // Assignments and annotations in a function body (steps, not a table).
    bool body_assignments = true;
    // A section in which fewer lines than this get padding is left as
    // written: one padded line among its neighbours reads as a slip.
    std::size_t min_padded_lines = 0;
    // Keys of a dict built in a function body (a namespace, a context, a
    // request's fields): values computed as the code runs, not a table.
    bool body_keys = true;
    // Rows of a call statement (`f(a, b)`), and rows and keys inside a
    // call's parentheses.
    bool call_rows = true;
    // Sections in which half the values or more repeat their key
    // (`"name": self.name`, `self.x = x`).
    bool repeated_values = true;
    // Rows whose every cell is a number of one or two digits (`(1, 2)`).
    bool digit_rows = true;
    // Lines of a list of words wrapped to the line: several items of the
    // bracket on each, every item a single name or string.
    bool word_lists = true;
    // Annotation and parameter sections in which some line has `= default`
    // that padding the type would leave out of line.
    bool unaligned_defaults = true;
    // A section whose largest padding is smaller than this many columns
    // (one column reads as a slip, not a column) is left as written.
    std::size_t min_gain = 0;
    // The source's spacing at anchors is kept: a section in which some
    // anchor (or trailing comment) follows its code without a space stays
    // as written, and the widest line keeps its gap as written.
    bool keep_gaps = false;
    // An assignment with several targets (`a = b = f()`) joins no section.
    bool chained_alone = false;
    // Keys and rows inside brackets are aligned only when their section
    // holds every line of the bracket's entries at its depth.
    bool whole_brackets = false;
};

// The section policy of the default style: tables, not steps.
inline SectionPolicy tables_policy() {
    SectionPolicy p;
    p.kinds = static_cast<std::uint8_t>(AlignKind::Key) | static_cast<std::uint8_t>(AlignKind::Row) |
              static_cast<std::uint8_t>(AlignKind::Comment);
    p.min_lines = 3;
    p.comment_min_lines = 2;
    p.max_gain = 8;
    p.whole_runs = true;
    p.keep_aligned = true;
    p.body_assignments = false;
    p.body_keys = false;
    p.min_padded_lines = 2;
    p.call_rows = false;
    p.repeated_values = false;
    p.digit_rows = false;
    p.word_lists = false;
    p.unaligned_defaults = false;
    p.min_gain = 2;
    p.keep_gaps = true;
    p.chained_alone = true;
    p.whole_brackets = true;
    return p;
}

struct Style {
    Widths widths = Widths::Bytes;
    Grouping grouping = Grouping::Window;
    // Under Grouping::Sections, the display columns no padded line may pass.
    std::size_t line_length = kDefaultLineLength;
    // Under Grouping::Sections: which sections are aligned.
    SectionPolicy sections;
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
// as written. Widths are display columns. Every section of two lines or
// more is aligned.
inline Style sections_style(bool fences, FenceSpelling spelling = FenceSpelling::Module) {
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

// The default: the sections style aligning only what reads as a table (see
// tables_policy()); a section already aligned by hand stays as written.
inline Style pep8_style(bool fences, FenceSpelling spelling = FenceSpelling::Module) {
    Style s = sections_style(fences, spelling);
    s.sections = tables_policy();
    return s;
}

}  // namespace zorbel
