// Which boundaries between the tokens of a line lie inside one token as
// Python's own lexer reads the line (`0x1F`, `1_000`, `2j`, `.5`, `rb'x'`,
// `**=`, `:=`, ...). The layout keeps such tokens touching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorbel::lexical {

// Position just past the Python token that starts at `start` (not white
// space) in `line`: a name, a string literal with any valid prefix (an
// f-string with all its replacement fields), a
// number, an operator, a comment or a single byte. Never beyond line.size().
std::size_t python_token_end(std::string_view line, std::size_t start);

// `tokens` are the `count` tokens of `line` as views into it, in line order
// (as tokenize_views gives them); `line` starts outside any string. Appends to
// `joins`, in ascending order, every index i >= 1 whose token touches token
// i - 1 and continues the same Python token. Nothing is appended (and
// nothing allocated) for a line without such a boundary. Returns true when
// some boundary inside one Python token is not touching (white space inside
// an f-string that the tokens split, as in `f"{d["a b"]}"`): such a line
// cannot be rebuilt from its tokens and must be copied through.
bool python_token_joins(std::string_view line,
                        const std::string_view* tokens,
                        std::size_t count,
                        std::vector<std::uint32_t>& joins);

}  // namespace zorbel::lexical
