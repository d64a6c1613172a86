#include "zorbel/align.hpp"

#include "layout/line_sink.hpp"
#include "layout/statement_fences.hpp"
#include "lexical/statement_map.hpp"
#include "reformat/line_grouper.hpp"

namespace zorbel {

namespace {

// Fences around whole statements need the statements first: the grouper
// reads the lines of the statement map (zorbel's own fences left out, so
// that their regions are aligned again), and the fences are written last.
std::string align_with_statement_fences(std::string_view code, const Style& style) {
    const lexical::StatementMap map =
        lexical::map_statements(code, {kModuleFenceOff, kFenceMarker});
    layout::StatementFences fences(map, style);
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text);
    reformat::LineGrouper grouper(out, style, &fences);
    for (const std::string_view line : map.lines) grouper.add(line);
    grouper.finish();
    return fences.write(text);
}

}  // namespace

std::string align(std::string_view code, const Style& style) {
    if (style.statement_fences) return align_with_statement_fences(code, style);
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
