// libFuzzer target over the zorbel core: arbitrary bytes through the whole
// pipeline and through each stage on its own.
//
// The input is cut with FuzzedDataProvider: the flags and the widths and
// justification codes are taken from its end, the text from its front, so a
// seed that is plain source text mostly stays text.
//
// Besides the sanitizers, a few properties that hold for every input are
// checked; a violation traps and is reported like a crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zorbel/align.hpp"
#include "zorbel/python_line_tokenizer.hpp"
#include "zorbel/style.hpp"
#include "zorbel/verify.hpp"

namespace {

using zorbel::PythonLineTokenizer;
using zorbel::TokenList;

// Widths above this are cut down: a width near 2^31 only asks the allocator
// for gigabytes, which the Python-level tests cover; here it would just stop
// the run at the fuzzer's memory limit.
constexpr std::int32_t kMaxWidth = 1 << 12;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool is_space_byte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

std::int32_t fuzz_width(FuzzedDataProvider& in) {
    std::int32_t w = in.ConsumeIntegral<std::int32_t>();
    if (w > kMaxWidth) w %= kMaxWidth;
    return w;
}

// The stages one by one, on one line.
void check_line(const PythonLineTokenizer& z, const std::string& line, FuzzedDataProvider& in) {
    const TokenList tokens = z.tokenize(line);
    std::size_t total = 0;
    for (const std::string& t : tokens) {
        require(!t.empty());
        require(!is_space_byte(t[0]));
        total += t.size();
    }
    require(total <= line.size());
    require(z.tokens_match(tokens, tokens));
    (void)z.is_oneline_statement(tokens);

    const TokenList spaced = z.format_tokens(tokens);
    require(spaced.size() == tokens.size());
    if (!tokens.empty()) require(spaced[0] == tokens[0]);

    // Plain join: formatting inside join_tokens equals formatting first.
    const std::string plain = z.join_tokens(tokens, {}, {}, false);
    require(plain == z.join_tokens(spaced, {}, {}, true));
    require(plain.empty() || !is_space_byte(plain.back()));

    // Widths and codes: as many as the tokens, or any other count.
    std::size_t count = tokens.size();
    if (in.ConsumeBool()) count = in.ConsumeIntegralInRange<std::size_t>(0, tokens.size() + 2);
    std::vector<std::int32_t> widths;
    std::vector<char> codes;
    for (std::size_t i = 0; i < count; ++i) widths.push_back(fuzz_width(in));
    if (in.ConsumeBool()) count = in.ConsumeIntegralInRange<std::size_t>(0, tokens.size() + 2);
    for (std::size_t i = 0; i < count; ++i) codes.push_back(in.ConsumeIntegral<char>());
    const bool skip = in.ConsumeBool();
    const std::string joined = z.join_tokens(skip ? spaced : tokens, widths, codes, skip);
    require(joined.empty() || !is_space_byte(joined.back()));
    require(joined.size() >= plain.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
    const bool add_fmt_tag = flags & 1;
    // The trace goes to standard output, which the run script closes
    // (-close_fd_mask=1); it is on for one input in eight.
    const bool debug = (flags & 0x0e) == 0x0e;
    const std::string text = in.ConsumeRandomLengthString(size);

    const PythonLineTokenizer z;
    const std::vector<std::string> lines = split_lines(text);

    // The buffer front end is the line driver plus a line feed after each line.
    const std::string buffer = z.reformat_buffer(text, add_fmt_tag, debug);
    const std::vector<std::string> out = z.reformat_lines(lines, add_fmt_tag, debug);
    std::string joined;
    for (const std::string& line : out) {
        joined += line;
        joined += '\n';
    }
    require(buffer == joined);
    require(out.size() >= lines.size());

    // align reads lines as Python does and keeps each line's ending. In the
    // grid style, on a text of line feeds only, ending in one, that is the
    // buffer front end's reading; in every style, with every line feed made
    // CR LF, each line comes back the same with CR LF (a text without any
    // line break gives a fence line after its one line a line feed).
    const zorbel::LineSelection every_line;
    const zorbel::Style styles[] = {
        zorbel::grid_style(add_fmt_tag),
        zorbel::pep8_style(add_fmt_tag, (flags & 0x10) ? zorbel::FenceSpelling::Black : zorbel::FenceSpelling::Module),
    };
    // The equivalence check never calls a text another program than itself,
    // under the rules of any version; on an aligned result it must simply
    // run (its verdict there is the command's business).
    const zorbel::PythonVersion version{3, 8 + (flags >> 5) % 6};
    require(zorbel::verify_same_tokens(text, text, version).verdict != zorbel::Verdict::Different);
    for (const zorbel::Style& style : styles) {
        if (text.find('\r') != std::string::npos) {
            (void)zorbel::verify_same_tokens(text, zorbel::align(text, style, every_line), version);
            continue;
        }
        const std::string aligned = zorbel::align(text, style, every_line);
        (void)zorbel::verify_same_tokens(text, aligned, version);
        if (&style == &styles[0] && (text.empty() || text.back() == '\n')) require(aligned == buffer);
        std::string crlf;
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        std::string expected;
        for (const char c : aligned) {
            if (c == '\n') expected += '\r';
            expected += c;
        }
        if (text.find('\n') != std::string::npos) require(zorbel::align(crlf, style, every_line) == expected);
    }

    for (const std::string& line : lines) check_line(z, line, in);
    return 0;
}
