#include <string_view>

#include "layout/line_sink.hpp"
#include "lexical/byte_search.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/align.hpp"

namespace zorbel {

std::string align(std::string_view code, const Style& style) {
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text, layout::LineSink::KeepEndings{});
    reformat::LineGrouper grouper(out, style);
    const std::size_t n = code.size();
    std::size_t start = 0;
    while (start < n) {
        const std::size_t end = lexical::find_either(code, start, '\n', '\r');
        std::size_t next = end;
        if (end < n) next += code[end] == '\r' && end + 1 < n && code[end + 1] == '\n' ? 2 : 1;
        grouper.add(code.substr(start, end - start), code.substr(end, next - end));
        start = next;
    }
    grouper.finish();
    return text;
}

}  // namespace zorbel
