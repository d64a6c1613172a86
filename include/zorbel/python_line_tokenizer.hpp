// The stateless class that exposes the whole zorbel pipeline and its stages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zorbel/types.hpp"

namespace zorbel {

class PythonLineTokenizer {
public:
    // Lexical stage.
    TokenList tokenize(const std::string& line) const;
    bool tokens_match(const TokenList& a, const TokenList& b) const;
    bool is_oneline_statement(const TokenList& tokens) const;

    // Layout stage.
    TokenList format_tokens(const TokenList& tokens) const;
    std::string join_tokens(const TokenList& tokens,
                            const std::vector<std::int32_t>& widths,
                            const std::vector<char>& justifications,
                            bool skip_formatting) const;
    void emit_block(std::vector<LineRecord>& group,
                    std::vector<std::string>& output,
                    bool add_fmt_tag) const;

    // Reformat driver and buffer front end.
    std::vector<std::string> reformat_lines(const std::vector<std::string>& lines,
                                            bool add_fmt_tag,
                                            bool debug) const;
    std::string reformat_buffer(const std::string& code,
                                bool add_fmt_tag,
                                bool debug) const;

    // The same two operations over views, with the same results: the text
    // or the lines are read in place and never copied.
    std::vector<std::string> reformat_line_views(const std::vector<std::string_view>& lines,
                                                 bool add_fmt_tag,
                                                 bool debug) const;
    std::string reformat_text(std::string_view code, bool add_fmt_tag, bool debug) const;
};

}  // namespace zorbel
