/*
 * Turns a list of lines into a list of reformatted lines. Both methods hand over to one template,
 * which feeds the lines in order to a grouper that writes through a sink into the result.
 */
#include "layout/line_sink.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

namespace {

template <class Lines>
std::vector<std::string> reformat_each(const Lines& lines, bool add_fmt_tag, bool debug) {
    std::vector<std::string> result;
    result.reserve(lines.size());
    layout::LineSink out(result);
    reformat::LineGrouper grouper(out, grid_style(add_fmt_tag));
    for (std::string_view line : lines) grouper.add(line);
    // The grouper holds back lines of a block until it ends, so this call must come before the
    // result is used.
    grouper.finish();
    // The trace comes after every line has been analysed.
    if (debug) {
        for (std::size_t i = 0; i < lines.size(); ++i) reformat::write_trace_line(i, lines[i]);
    }
    return result;
}

}  // namespace

std::vector<std::string> PythonLineTokenizer::reformat_lines(const std::vector<std::string>& lines,
                                                             bool add_fmt_tag,
                                                             bool debug) const {
    return reformat_each(lines, add_fmt_tag, debug);
}

std::vector<std::string> PythonLineTokenizer::reformat_line_views(
    const std::vector<std::string_view>& lines, bool add_fmt_tag, bool debug) const {
    return reformat_each(lines, add_fmt_tag, debug);
}

}  // namespace zorbel
