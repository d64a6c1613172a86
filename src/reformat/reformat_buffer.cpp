#include <string_view>

#include "layout/line_sink.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

// Calls f(number, line) for every line of `code`: lines end at line feeds,
// a final line feed starts no further line, and bytes after the last line
// feed form a final line.
template <class F>
void for_each_line(std::string_view code, F&& f) {
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string_view::npos) end = code.size();
        f(number++, code.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// Equal to joining, with a line feed after each, the lines that
// reformat_lines returns for the lines of `code`; written straight into the
// result, one group at a time.
std::string PythonLineTokenizer::reformat_text(std::string_view code,
                                               bool add_fmt_tag,
                                               bool debug) const {
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text);
    reformat::LineGrouper grouper(out, grid_style(add_fmt_tag));
    // Lines end at line feeds only: one search of the whole text spares one
    // per line where it holds no carriage return at all.
    if (code.find('\r') == std::string_view::npos) grouper.expect_no_carriage_returns();
    for_each_line(code, [&grouper](std::size_t, std::string_view line) { grouper.add(line); });
    grouper.finish();
    // The trace comes after every line has been analysed.
    if (debug) for_each_line(code, reformat::write_trace_line);
    return text;
}

std::string PythonLineTokenizer::reformat_buffer(const std::string& code,
                                                 bool add_fmt_tag,
                                                 bool debug) const {
    return reformat_text(code, add_fmt_tag, debug);
}

}  // namespace zorbel
