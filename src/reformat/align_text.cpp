#include <string_view>

#include "layout/line_sink.hpp"
#include "layout/statement_fences.hpp"
#include "lexical/statement_map.hpp"
#include "lexical/byte_search.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/align.hpp"

namespace zorbel {

namespace {

// Fences around whole statements need the statements first: the grouper
// reads the lines of the statement map (zorbel's own fence lines left out,
// so that their regions are aligned again), and the fences and the line
// endings are written last.
std::string align_with_statement_fences(std::string_view code, const Style& style) {
    const lexical::StatementMap map =
        lexical::map_statements(code, {kModuleFenceOff, kFenceMarker});
    layout::StatementFences fences(map, style);
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text);  // a line feed after every line
    reformat::LineGrouper grouper(out, style, &fences);
    for (const std::string_view line : map.lines) grouper.add(line, "\n");
    grouper.finish();
    return fences.write(text);
}

}  // namespace

std::string align(std::string_view code, const Style& style) {
    if (style.statement_fences) return align_with_statement_fences(code, style);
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
