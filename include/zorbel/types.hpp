// Shared types of the zorbel core: token classes and the per-line record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorbel {

using TokenList = std::vector<std::string>;

// The class of one token. Identifiers, strings and numbers are wildcards in
// line patterns; everything else (keywords, operators, punctuation, comments)
// is matched by its text.
enum class TokenClass : std::uint8_t {
    Identifier = 0,
    String = 1,
    Number = 2,
    Other = 3,
};

// How the reformat driver treats a line.
enum class LineKind : std::uint8_t {
    Code,       // tokenized; may join a group and be aligned
    Blank,      // empty or only spaces and tabs; comes out as an empty line
    Verbatim,   // touches a string literal or a line continuation: copied as it stands
    Protected,  // inside a `# fmt: off` region: copied without trailing white space
};

// One input line as the reformat driver sees it.
struct LineRecord {
    std::int32_t line_number = 0;      // 0-based position in the input
    std::string text;                  // the line, byte for byte
    std::string indent;                // leading spaces and tabs
    std::string content;               // the line after `indent`
    TokenList tokens;                  // tokenize(content), empty when blank
    std::vector<std::string> pattern;  // "STR", "ID", "NUM" or the token text
    LineKind kind = LineKind::Code;
    // Ascending indices i of tokens that continue the Python token of token
    // i - 1 (`0` `x1F`, `rb` `'y'`, `**` `=`); they stay touching when the
    // line is rebuilt. Usually empty.
    std::vector<std::uint32_t> joins;
};

}  // namespace zorbel
