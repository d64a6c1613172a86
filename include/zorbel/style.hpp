// A layout style: every choice that makes one style's output differ from
// another's, held in one value and passed whole to the grouper and the
// emitter. A named style is a set of these values.
#pragma once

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

struct Style {
    Spacing spacing = Spacing::Rebuilt;
    Widths widths = Widths::Bytes;
    Patterns patterns = Patterns::ByClass;
    Window window = Window::TrimmedBytes;
    // Lines that are not rebuilt as part of an aligned block (lone lines,
    // blank lines, `# fmt: off` regions) are copied byte for byte; otherwise
    // they lose their trailing white space.
    bool copy_unaligned_lines = false;
    // A lone one-line compound statement (`if x: return y`) is fenced.
    bool fence_oneline_statements = true;
    // Every aligned block of two or more lines is fenced.
    bool fence_blocks = false;
    std::string_view fence_off = "#             fmt: off";
    std::string_view fence_on = "#             fmt: on";
};

// The class's own layout: every token of a rebuilt line spaced by fixed
// rules, each token a column, widths in bytes.
inline Style grid_style(bool fences) {
    Style s;
    s.fence_blocks = fences;
    return s;
}

// Alignment that keeps the source's spacing: padding goes only where a space
// stands, widths are display columns, and nothing but aligned blocks changes.
inline Style pep8_style(bool fences) {
    Style s;
    s.spacing = Spacing::Kept;
    s.widths = Widths::DisplayColumns;
    s.patterns = Patterns::ByShape;
    s.window = Window::NormalisedColumns;
    s.copy_unaligned_lines = true;
    s.fence_oneline_statements = false;
    s.fence_blocks = fences;
    return s;
}

}  // namespace zorbel
