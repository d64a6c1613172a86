#include "layout/line_sink.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

std::vector<std::string> PythonLineTokenizer::reformat_lines(const std::vector<std::string>& lines,
                                                             bool add_fmt_tag,
                                                             bool debug) const {
    std::vector<std::string> result;
    result.reserve(lines.size());
    layout::LineSink out(result);
    reformat::LineGrouper grouper(out, add_fmt_tag);
    for (const std::string& line : lines) grouper.add(line);
    grouper.finish();
    // The trace comes after every line has been analysed.
    if (debug) {
        for (std::size_t i = 0; i < lines.size(); ++i) reformat::write_trace_line(i, lines[i]);
    }
    return result;
}

}  // namespace zorbel
