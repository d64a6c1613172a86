// Every lexical rule of CPython that changed between 3.8 and 3.14, with the
// minor version that brought it. The check's tokenizer (python_tokens.cpp)
// asks here, and nowhere else, which rules a version follows; the check
// (same_tokens.cpp) reads both texts again under the older rules only when a
// text holds a construct whose reading those rules change.
//
// 3.9   A line whose first non-blank characters are backslash continuations
//       is read on: when the line they continue into holds only a comment or
//       nothing, the whole is a blank line; otherwise the statement keeps the
//       indentation level it is at, whatever columns the lines have (3.8
//       reads the backslash as the statement's first character: its column
//       is the indentation, and a continued empty line ends the statement
//       with a NEWLINE of its own).
// 3.10  The indentation of such a statement is the column of the first of
//       those backslashes that does not stand at column 0 (after form feeds
//       only, a backslash stands at column 0); when all stand there, it is
//       the column of the line they continue into.
// 3.10  A number may be followed directly only by a name that starts like
//       `and`, `else`, `for`, `if`, `in`, `is`, `not` or `or`: `0as` and
//       `1.5x` are errors ("invalid decimal literal"), not a number and a
//       name. Non-ASCII letters are not checked.
// 3.12  F-strings are split into FSTRING_START, FSTRING_MIDDLE, the
//       replacement fields' own tokens and FSTRING_END (PEP 701): a field may
//       hold the f-string's own quote, comments and line breaks. Before, an
//       f-string is one STRING token that ends at its first unescaped quote.
//       `!` is an operator token.
// 3.14  Template strings (PEP 750): a `t` prefix, alone or with `r`, starts
//       TSTRING_START ... TSTRING_END, read as an f-string is.
//
// Unchanged from 3.8 on, for the record: the soft keywords (`match`, `case`
// and `_` from 3.10, `type` from 3.12) are NAME tokens in every version, so
// no white space decision depends on them; a NUL character anywhere is an
// error; tabs count to the next multiple of 8 and must agree with the count
// of one column per tab.
#pragma once

#include <cstdint>

namespace zorbel::verify {

inline constexpr int kOldestMinor = 8;
inline constexpr int kNewestMinor = 14;

inline constexpr int kLineStartContinuationRead = 9;
inline constexpr int kContinuationIndentFromFirst = 10;
inline constexpr int kNumberEndChecked = 10;
inline constexpr int kFstringTokens = 12;
inline constexpr int kTemplateStrings = 14;

// What a text holds whose reading differs between versions: set by the
// tokenizer as it meets each, whatever version it reads for.
enum Construct : std::uint8_t {
    kLineStartContinuation = 1,  // a backslash continuation before a line's first token
    kFstringReadOtherwise = 2,   // an f-string that ends elsewhere under the old rules
    kTemplateString = 4,         // a `t` prefix right before a quote
};

// Whether versions `older` and `newer` read a text holding `constructs`
// the same way.
constexpr bool same_reading(int older, int newer, unsigned constructs) {
    auto crosses = [&](int brought) { return older < brought && brought <= newer; };
    if ((constructs & kLineStartContinuation) != 0 &&
        (crosses(kLineStartContinuationRead) || crosses(kContinuationIndentFromFirst))) {
        return false;
    }
    if ((constructs & kFstringReadOtherwise) != 0 && crosses(kFstringTokens)) return false;
    if ((constructs & kTemplateString) != 0 && crosses(kTemplateStrings)) return false;
    return true;
}

}  // namespace zorbel::verify
