// The statements of a whole source text, as far as fences around them go:
// which lines make up one statement (a decorated definition counts from its
// first decorator, a compound statement's header ends at the line that holds
// its `:`), what kind of statement each one is, and which comment lines are
// formatter fences. zorbel's own fence lines are left out of the text here:
// the lines that remain are the ones the grouper reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorbel::lexical {

// The comment texts (without indentation) that only zorbel writes: an
// opening fence line spelled `off_alone` opens one of zorbel's regions,
// which its next line spelled `on_alone` closes; any `# fmt: off` line
// directly followed by a line `marker` opens one too, which its next line
// spelled `on_marked` closes. Every other fence line is the user's and
// stays: a `fmt: on` of another spelling inside zorbel's region, and a
// `fmt: off` there, which ends zorbel's region (it never fences across
// another's fence) so that the user's region keeps its own `fmt: on`.
// A line that ends in `skip_mark` after white space (outside strings and
// regions fenced by others) carries one of zorbel's skip marks: the mark is
// left out of the line here.
struct OwnFenceSpellings {
    std::string_view off_alone;
    std::string_view marker;
    std::string_view on_alone;
    std::string_view on_marked;
    std::string_view skip_mark = {};
};

// Per-line flags of a StatementMap.
enum StatementFlag : std::uint16_t {
    // A `fmt: off`/`fmt: on` line that stays, or a line of a region fenced
    // by someone else: nothing of zorbel's may be fenced across it.
    kFencedByOthers = 1,
    // On a statement's first line: the statement is an `elif`, `else`,
    // `except`, `finally` or `case` clause.
    kClause = 2,
    // On a statement's first line: a compound statement whose body follows
    // its header's `:` (`if x: return y`).
    kOneLiner = 4,
    // On a statement's first line: fence lines around the statement are
    // honoured by the formatters. Not so before a clause: a comment there
    // belongs to the block above it. Nor before the first statement of a
    // block that blank lines part from its header: a formatter drops blank
    // lines between a header and a comment.
    kFenceable = 8,
    // On a statement's first line: a clause that is fenceable only together
    // with the one-line statement just before it.
    kJoinsPrevious = 16,
    // A line of an `import` or `from` statement: a fence line right after
    // one makes a formatter add a blank line after the imports.
    kImport = 32,
    // The line ended in zorbel's own skip mark, left out of `lines`.
    kOwnMark = 64,
    // The line begins inside a string literal.
    kInString = 128,
    // On a statement's first line: a compound statement whose body begins on
    // the line after its header (a comment line right after the header, at
    // the header's indentation, is pycodestyle's E115).
    kOpensBlock = 256,
};

// The kinds of StatementMap::ending_kinds.
enum EndingKind : std::uint8_t { kNoEnding = 0, kLf = 1, kCrLf = 2, kCr = 3 };

// One of zorbel's own fenced regions: it holds the kept lines [first, end);
// `off` and `on` are the source bytes of its fence lines, with their line
// endings (`on` is empty for a region that the text ends inside).
struct OwnRegion {
    std::uint32_t first;
    std::uint32_t end;
    std::string_view off;
    std::string_view on;
};

struct StatementMap {
    std::vector<std::string_view> lines;  // the text's lines, zorbel's own fence lines left out
    std::vector<std::uint8_t> ending_kinds;  // each line's ending, one of the kinds below
    std::vector<std::uint32_t> source_lines;  // each line's number in the text, from 1
    // Per line: the first and the last line of the statement it belongs to;
    // the line itself for a blank or comment line between statements.
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> last;
    std::vector<std::uint16_t> flags;
    // Per line: the last line of the logical line it belongs to (where its
    // brackets, strings and line continuations end).
    std::vector<std::uint32_t> logical_last;
    std::vector<OwnRegion> own_regions;  // in text order
    // fenced_before[k]: lines flagged kFencedByOthers among lines 0..k-1.
    std::vector<std::uint32_t> fenced_before;

    bool fenced_by_others(std::size_t a, std::size_t b) const {
        return fenced_before[b + 1] != fenced_before[a];
    }
    bool has(std::size_t line, StatementFlag flag) const { return (flags[line] & flag) != 0; }
    // Line k's ending: CR LF, CR, LF or none (the last line of a text
    // without a final line break).
    std::string_view ending(std::size_t k) const {
        constexpr std::string_view kTexts[] = {"", "\n", "\r\n", "\r"};
        return kTexts[ending_kinds[k]];
    }
};

// Lines end where Python's reader ends them: at CR LF, a lone CR or LF; a
// final line break starts no further line.
StatementMap map_statements(std::string_view code, const OwnFenceSpellings& own);

}  // namespace zorbel::lexical
