#include <algorithm>
#include <cstdint>
#include <vector>
#include <string_view>

#include "layout/line_sink.hpp"
#include "layout/statement_fences.hpp"
#include "lexical/byte_search.hpp"
#include "lexical/statement_map.hpp"
#include "lexical/python_line_breaks.hpp"
#include "reformat/line_grouper.hpp"
#include "zorbel/align.hpp"

namespace zorbel {

namespace {

// `selection` with its ranges of source lines (1-based) turned into ranges of
// the kept lines whose source numbers are `source_lines` (1-based, rising).
LineSelection renumbered(const LineSelection& selection,
                         const std::vector<std::uint32_t>& source_lines) {
    LineSelection result = selection;
    if (selection.every_line()) return result;
    result.ranges.clear();
    for (const LineRange& r : selection.ranges) {
        const auto lo = std::lower_bound(source_lines.begin(), source_lines.end(), r.first);
        const auto hi = std::upper_bound(source_lines.begin(), source_lines.end(), r.second);
        if (lo < hi) {
            result.ranges.emplace_back(static_cast<std::size_t>(lo - source_lines.begin()) + 1,
                                       static_cast<std::size_t>(hi - source_lines.begin()));
        }
    }
    // Ranges that held only fence lines select no line at all.
    if (result.ranges.empty()) result.ranges.emplace_back(0, 0);
    return result;
}

// Fences around whole statements need the statements first: the grouper
// reads the lines of the statement map (zorbel's own fence lines left out,
// so that their regions are aligned again), and the fences and the line
// endings are written last.
std::string align_with_statement_fences(std::string_view code, const Style& style,
                                        const LineSelection& selection) {
    const lexical::StatementMap map =
        lexical::map_statements(code, {kModuleFenceOff, kFenceMarker, kModuleFenceOn, kBlackFenceOn, kSkipMark});
    // The grouper counts the lines it reads; zorbel's own fence lines are not
    // among them, so the selected ranges are renumbered to the lines it reads.
    const LineSelection local = renumbered(selection, map.source_lines);
    layout::StatementFences fences(map, style, local);
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text);  // a line feed after every line
    reformat::LineGrouper grouper(out, style, &fences, &local);
    grouper.expect_no_carriage_returns();  // the map's lines end where Python's do
    for (const std::string_view line : map.lines) grouper.add(line, "\n");
    grouper.finish();
    return fences.write(text);
}

}  // namespace

std::string align(std::string_view code, const Style& style, const LineSelection& selection) {
    // Without fences to write, the statements matter only where zorbel's own
    // fence lines are to be taken out, and each of those holds "fmt:".
    const bool own_fences_possible = style.fence_blocks || lexical::holds_word4(code, "fmt:");
    if (style.statement_fences && own_fences_possible) {
        return align_with_statement_fences(code, style, selection);
    }
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    layout::LineSink out(text, layout::LineSink::KeepEndings{});
    reformat::LineGrouper grouper(out, style, nullptr, &selection);
    grouper.expect_no_carriage_returns();  // lines end where Python's do
    lexical::for_each_python_line(
        code, [&grouper](std::string_view line, std::string_view ending) { grouper.add(line, ending); });
    grouper.finish();
    return text;
}

}  // namespace zorbel
