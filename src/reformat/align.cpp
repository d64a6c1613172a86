#include "zorbel/align.hpp"

#include "layout/line_sink.hpp"
#include "reformat/line_grouper.hpp"

namespace zorbel {

std::string align(std::string_view code, const Style& style) {
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text);
    reformat::LineGrouper grouper(out, style);
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string_view::npos) end = code.size();
        grouper.add(code.substr(start, end - start));
        start = end + 1;
    }
    grouper.finish();
    return text;
}

}  // namespace zorbel
