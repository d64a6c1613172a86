// Python's tokens, read one at a time as Python's own tokenizer reads them,
// for the equivalence check only. Nothing here is shared with src/lexical.
//
// Contract: the kinds, texts and start lines are those of the standard
// library's `tokenize` module for the chosen version (3.8-3.13), except that
// every CR LF, CR and LF ends a line, a NEWLINE or NL token's text is its line
// ending ("" at the end of the text), and an FSTRING_MIDDLE's text is the
// source bytes as written (`{{` stays `{{`, `\N{...}` stays undecoded).
// A text Python cannot tokenize stops the stream with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zorbel/verify.hpp"

namespace zorbel::verify {

enum class Kind : std::uint8_t {
    Name,
    Number,
    String,
    Op,
    Comment,
    Newline,
    Nl,
    Indent,
    Dedent,
    FstringStart,
    FstringMiddle,
    FstringEnd,
    TstringStart,
    TstringMiddle,
    TstringEnd,
    EndMarker,
};

// The name the `tokenize` module gives the kind.
std::string_view kind_name(Kind kind);

struct Token {
    Kind kind = Kind::EndMarker;
    std::string_view text;  // a view into the tokenized text
    std::size_t line = 1;   // 1-based start line
};

class TokenStream {
public:
    TokenStream(std::string_view text, PythonVersion version);

    // The next token; false after ENDMARKER or at an error (see error()).
    bool next(Token& token);

    bool failed() const { return !error_.empty(); }
    // The constructs met so far whose reading differs between versions
    // (Construct bits, version_rules.hpp).
    unsigned constructs() const { return constructs_; }
    const std::string& error() const { return error_; }
    std::size_t line() const { return line_; }
    // Offset of `view`'s first byte in the text.
    std::size_t offset_of(std::string_view view) const {
        return static_cast<std::size_t>(view.data() - text_.data());
    }

    // Lines that two streams read alike. When this stream and `other` both
    // stand at the start of a line, in the same state (indentation, brackets,
    // no f-string open, no token waiting), and the line is the same bytes in
    // both texts, ends in a line break and holds no quote, backslash or `#`
    // (so no token of it reaches past it, and no comment is among them):
    // the line's length with its ending; 0 otherwise. Such a line gives both
    // streams the same tokens and leaves them in the same state.
    std::size_t same_line_ahead(const TokenStream& other) const;
    // After this stream read a line of `length` bytes that `leader` read
    // from the same state (same_line_ahead): moves past it as reading it
    // would have.
    void follow(const TokenStream& leader, std::size_t length);
    std::size_t position() const { return pos_; }
    // Whether tokens read from the text wait to be taken by next().
    bool waiting() const { return next_pending_ != pending_.size(); }

private:
    // Where the reader stands: plain code, or inside an f-string (3.12 on).
    enum class Where : std::uint8_t { Code, FstringText, FstringField, FormatSpec };
    struct Frame {
        Where where;
        char quote = 0;
        bool triple = false;
        bool raw = false;
        bool template_string = false;
        int brackets = 0;  // open brackets inside a replacement field
    };

    bool fail(std::string message);
    void push(Kind kind, std::size_t begin, std::size_t end, std::size_t line);
    bool fill();
    bool line_start();
    bool code_token();
    bool at_end_of_text();
    bool name_or_string();
    bool number();
    bool operator_token();
    bool string_body(std::size_t begin, std::size_t quote_at, bool raw, bool fstring);
    bool fstring_start(std::size_t begin, std::size_t quote_at, bool raw, bool template_string);
    std::size_t old_string_end(std::size_t quote_at) const;
    bool fstring_text();
    std::size_t line_ending(std::size_t at) const;  // its length, or 0
    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    std::string_view text_;
    PythonVersion version_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    int depth_ = 0;  // open brackets, replacement fields included
    bool at_line_start_ = true;
    bool line_has_tokens_ = false;  // a token other than a comment on this logical line
    bool done_ = false;
    std::vector<int> indents_{0};
    std::vector<int> alt_indents_{0};  // the same with tabs as one column
    std::vector<Frame> frames_{Frame{Where::Code}};
    std::vector<Token> pending_;
    std::size_t next_pending_ = 0;
    std::string error_;
    unsigned constructs_ = 0;
    // Under the split f-string rules: where the outermost f-string being read
    // would end as one STRING token under the older rules (npos: nowhere).
    std::size_t old_fstring_end_ = 0;
};

}  // namespace zorbel::verify
