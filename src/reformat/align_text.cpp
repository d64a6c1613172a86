#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include <string_view>

#include "layout/anchor_cells.hpp"
#include "layout/line_sink.hpp"
#include "layout/statement_fences.hpp"
#include "layout/trim.hpp"
#include "layout/unpadded_line.hpp"
#include "lexical/line_anchors.hpp"
#include "lexical/string_state.hpp"
#include "lexical/token_class.hpp"
#include "lexical/byte_search.hpp"
#include "lexical/fmt_markers.hpp"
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

// When zorbel's own protection is taken off or replaced by another
// spelling, the padding it
// wrote in the lines it held is taken out before they are read: a line that
// the new run leaves unaligned then reads as it did before zorbel aligned
// it, and one that it aligns again is aligned from the same text as on a
// first run. zorbel's padding is told from a file's own spacing by what it
// does: an anchor gap wider than its PEP 8 width in a tight column of such
// gaps on neighbouring protected lines of the same indentation. The gap before a trailing comment is left as it is: a
// column of comments that a person lined up cannot be told from one that
// zorbel did, and a person's is far more common.
// Lines are read as the grouper reads them (lines that touch a string or a
// continuation stay as they are).
void unpad_own_lines(lexical::StatementMap& map, const Style& style,
                     std::deque<std::string>& storage) {
    const std::size_t n = map.lines.size();
    // Only protection that this run does not write again is taken off: a
    // run in the same state re-aligns what it protected as before.
    const bool writes_black_pairs = style.fence_blocks && !style.fence_marker.empty();
    const bool writes_module_pairs = style.fence_blocks && style.fence_marker.empty();
    const bool writes_marks = style.fence_blocks && style.skip_marks;
    std::vector<std::uint8_t> own(n, 0);
    bool any = false;
    for (const lexical::OwnRegion& r : map.own_regions) {
        const bool black = r.off.find(kFenceMarker) != std::string_view::npos;
        if (black ? writes_black_pairs : writes_module_pairs) continue;
        for (std::size_t k = r.first; k < r.end && k < n; ++k) own[k] = 1;
        any = any || r.first < r.end;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (writes_marks || !map.has(k, lexical::kOwnMark)) continue;
        // A mark protects its whole statement.
        for (std::size_t j = map.first[k]; j <= map.last[k] && j < n; ++j) own[j] = 1;
        any = true;
    }
    if (!any) return;
    std::vector<std::vector<layout::AnchorGap>> gaps(n);
    lexical::StringState strings;
    lexical::OpenBrackets brackets;
    lexical::StatementHead head = lexical::StatementHead::Other;
    bool continued = false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view line = map.lines[k];
        const lexical::BracketContext at_start = brackets.context();
        const bool begins_in_string = strings.inside();
        const bool after_continuation = continued;
        const lexical::LineStrings s = lexical::scan_line_strings(line, strings, &brackets);
        continued = s.ends_with_continuation;
        if (begins_in_string || s.ends_in_string || s.ends_with_continuation || after_continuation) {
            if (at_start.depth == 0 && !begins_in_string) head = lexical::StatementHead::Other;
            continue;
        }
        const std::string_view body =
            layout::rtrim_view(line.substr(lexical::skip_spaces_and_tabs(line, 0)));
        if (body.empty()) continue;
        if (at_start.depth == 0) {
            const std::string_view word = lexical::leading_word(body);
            head = lexical::statement_head(word);
            if (lexical::is_keyword(word) && body.find('#') == std::string_view::npos) continue;
        }
        gaps[k] = layout::anchor_gaps(line, at_start, head);
    }
    const auto indent = [&](std::size_t k) {
        return map.lines[k].substr(0, lexical::skip_spaces_and_tabs(map.lines[k], 0));
    };
    // The anchor gap of line j that ends where `gap` of line k does, if any.
    const auto lined_up = [&](std::size_t k, std::size_t j,
                              const layout::AnchorGap& gap) -> const layout::AnchorGap* {
        if (j >= n || indent(j) != indent(k)) return nullptr;
        // The widest line of a block is not padded, so it carries no mark
        // of its own: an unprotected neighbour joins the column only with
        // a gap of one space.
        for (const layout::AnchorGap& other : gaps[j]) {
            if (other.end == gap.end && other.width == layout::kAnchorGap &&
                (own[j] || other.end - other.start == other.width)) {
                return &other;
            }
        }
        return nullptr;
    };
    // Whether `gap` of line k stands in a column of gaps on neighbouring
    // lines that is tight: one of them is one space, as zorbel writes the
    // widest cell's. A column that a person lined up wider keeps its spacing.
    const auto padded_by_zorbel = [&](std::size_t k, const layout::AnchorGap& gap) {
        std::size_t count = 1;
        bool tight = false;
        for (std::size_t j = k + 1; const layout::AnchorGap* other = lined_up(k, j, gap); ++j) {
            tight = tight || other->end - other->start == other->width;
            ++count;
        }
        for (std::size_t j = k; j > 0;) {
            const layout::AnchorGap* other = lined_up(k, --j, gap);
            if (other == nullptr) break;
            tight = tight || other->end - other->start == other->width;
            ++count;
        }
        return count > 1 && tight;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (!own[k]) continue;
        std::vector<layout::AnchorGap> padded;
        for (const layout::AnchorGap& gap : gaps[k]) {
            if (gap.width == layout::kAnchorGap && gap.end - gap.start > gap.width &&
                padded_by_zorbel(k, gap)) {
                padded.push_back(gap);
            }
        }
        if (padded.empty()) continue;
        storage.push_back(layout::narrowed_line(map.lines[k], padded));
        map.lines[k] = storage.back();
    }
}

// Fences around whole statements need the statements first: the grouper
// reads the lines of the statement map (zorbel's own fence lines left out,
// so that their regions are aligned again), and the fences and the line
// endings are written last.
std::string align_with_statement_fences(std::string_view code, const Style& style,
                                        const LineSelection& selection) {
    lexical::StatementMap map =
        lexical::map_statements(code, {kModuleFenceOff, kFenceMarker, kModuleFenceOn, kBlackFenceOn, kSkipMark});
    std::deque<std::string> unpadded;  // the lines that unpad_own_lines rewrote
    if (style.grouping == Grouping::Sections && (style.fence_blocks || !style.keep_own_fences) &&
        selection.every_line()) {
        unpad_own_lines(map, style, unpadded);
    }
    // The grouper counts the lines it reads; zorbel's own fence lines are not
    // among them, so the selected ranges are renumbered to the lines it reads.
    const LineSelection local = renumbered(selection, map.source_lines);
    layout::StatementFences fences(map, style, local);
    std::string text;
    text.reserve(code.size() + code.size() / 4 + 64);
    if (fences.writes_endings_only()) {
        // Only zorbel's own fences and marks to take out: the lines are
        // written with their own endings as they come, in one text.
        layout::LineSink out(text, layout::LineSink::KeepEndings{});
        reformat::LineGrouper grouper(out, style, &fences, &local);
        grouper.expect_no_carriage_returns();  // the map's lines end where Python's do
        for (std::size_t k = 0; k < map.lines.size(); ++k) grouper.add(map.lines[k], map.ending(k));
        grouper.finish();
        return text;
    }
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
    // fence lines and skip marks are to be taken out or kept, and each of
    // those is a `# fmt: off`, `# fmt: on` or `# fmt: skip` comment.
    const bool own_fences_possible = style.fence_blocks || lexical::holds_fmt_comment(code);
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
