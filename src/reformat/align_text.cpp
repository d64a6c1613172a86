#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include <string_view>

#include "layout/anchor_cells.hpp"
#include "layout/display_width.hpp"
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
// spelling, the padding it wrote in the lines it held is taken out before
// they are read: a line that the new run leaves unaligned then reads as it
// did before zorbel aligned it, and one that it aligns again is aligned
// from the same text as on a first run. zorbel's padding is told from a
// file's own spacing by what it does: an anchor gap wider than its PEP 8
// width in a tight column of such gaps on neighbouring protected lines of
// the same indentation, a column that no unprotected padded line shares.
// Lines are read as the grouper reads them (lines that touch a string or a
// continuation, or close a bracket opened before them, stay as they are).
//
// A run with skip marks writes a pair (spelled as Black) only where no mark
// holds a block, so it keeps the pairs it finds; the lines they hold are
// unpadded into `before` only (empty views elsewhere), for a block that
// this run protects neither way and writes back as it was.
//
// The gap before a trailing comment stays in the text: a column of
// comments that a person lined up cannot be told from one that zorbel did
// (the same tight column), and a run that aligns no comments there keeps
// it. A comment gap that zorbel padded by the same signs, on a one-line
// statement that any of its protection holds (kept or not), is flagged in
// `comment_padded` instead: a line that the new run leaves out of the
// comments it aligns around it (its comment would pass the line length)
// gets the gap back to two spaces.
void unpad_own_lines(lexical::StatementMap& map, const Style& style, std::deque<std::string>& storage,
                     std::vector<std::string_view>& before, std::vector<std::uint8_t>& comment_padded) {
    const std::size_t n = map.lines.size();
    // Only protection that this run does not write again is taken off: a
    // run in the same state re-aligns what it protected as before.
    const bool writes_black_pairs = style.fence_blocks && !style.fence_marker.empty();
    const bool writes_module_pairs = style.fence_blocks && style.fence_marker.empty();
    const bool writes_marks = style.fence_blocks && style.skip_marks;
    // Lines inside a pair of fences, lines of a statement with a mark
    // (protection taken off), lines inside a pair that a run with skip
    // marks keeps, and lines of protection written again as it is.
    constexpr std::uint8_t kInPair = 1;
    constexpr std::uint8_t kMarked = 2;
    constexpr std::uint8_t kKeptPair = 4;
    constexpr std::uint8_t kWrittenAgain = 8;
    std::vector<std::uint8_t> own(n, 0);
    bool any = false;
    for (const lexical::OwnRegion& r : map.own_regions) {
        const bool black = r.off.find(kFenceMarker) != std::string_view::npos;
        const bool kept = black ? writes_black_pairs : writes_module_pairs;
        const std::uint8_t as = !kept ? kInPair : black && writes_marks ? kKeptPair : kWrittenAgain;
        for (std::size_t k = r.first; k < r.end && k < n; ++k) own[k] |= as;
        any = any || r.first < r.end;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!map.has(k, lexical::kOwnMark)) continue;
        // A mark protects its whole statement.
        for (std::size_t j = map.first[k]; j <= map.last[k] && j < n; ++j) {
            own[j] |= writes_marks ? kWrittenAgain : kMarked;
        }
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
    // The column where each gap ends, in the style's widths (the grouper's
    // columns: a character of several bytes may stand before it).
    std::vector<std::vector<std::size_t>> ends(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (const layout::AnchorGap& g : gaps[k]) {
            ends[k].push_back(layout::text_width(style.widths, map.lines[k].substr(0, g.end)));
        }
    }
    // Whether zorbel's protection holds `gap` of line k. A comment gap
    // counts only on a statement of one line: the protection of a statement
    // of several lines (a whole table) holds lines whose comments may stand
    // as their author lined them up.
    const auto held = [&](std::size_t k, const layout::AnchorGap& gap) {
        return own[k] != 0 && (gap.width != layout::kCommentGap || map.first[k] == map.last[k]);
    };
    // The anchor gap of line j that ends in the column where `gap` of line
    // k does (`end`), if any, in `other`; whether it joins the column of
    // `gap` (only at the same indentation), or shows that someone else
    // lined that column up.
    enum class Neighbour { Apart, Joins, Foreign };
    const auto lined_up = [&](std::size_t k, std::size_t j, const layout::AnchorGap& gap, std::size_t end,
                              const layout::AnchorGap*& other) {
        other = nullptr;
        if (j >= n) return Neighbour::Apart;
        const bool same_block = indent(j) == indent(k);
        for (std::size_t i = 0; i < gaps[j].size(); ++i) {
            const layout::AnchorGap& g = gaps[j][i];
            if (ends[j][i] != end || g.width != gap.width) continue;
            other = &g;
            if (held(j, g)) return same_block ? Neighbour::Joins : Neighbour::Apart;
            // An unprotected gap padded wider than its PEP 8 width, even
            // at another indentation, stands in a column that someone else
            // lined up.
            if (g.end - g.start != g.width) return Neighbour::Foreign;
            if (!same_block) return Neighbour::Apart;
            // The widest line of a block is not padded, so it carries no
            // mark of its own: an unprotected neighbour joins the column
            // of marked lines with a gap of its PEP 8 width. A pair of
            // fences holds every line of the block, the widest among them.
            return (own[k] & kMarked) != 0 ? Neighbour::Joins : Neighbour::Apart;
        }
        return Neighbour::Apart;
    };
    // Whether `gap` of line k stands in a column of gaps on neighbouring
    // lines that is tight (one of them is its PEP 8 width, as zorbel writes
    // the widest cell's) and that no unprotected padded line shares. A
    // column that a person lined up wider, or one that goes on past what
    // zorbel protected, keeps its spacing.
    const auto padded_by_zorbel = [&](std::size_t k, std::size_t i) {
        const layout::AnchorGap& gap = gaps[k][i];
        const std::size_t end = ends[k][i];
        std::size_t count = 1;
        bool tight = false;
        const layout::AnchorGap* other = nullptr;
        Neighbour next = Neighbour::Apart;
        for (std::size_t j = k + 1; (next = lined_up(k, j, gap, end, other)) == Neighbour::Joins; ++j) {
            tight = tight || other->end - other->start == other->width;
            ++count;
        }
        if (next == Neighbour::Foreign) return false;
        for (std::size_t j = k; j > 0;) {
            next = lined_up(k, --j, gap, end, other);
            if (next != Neighbour::Joins) break;
            tight = tight || other->end - other->start == other->width;
            ++count;
        }
        return next != Neighbour::Foreign && count > 1 && tight;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (!own[k]) continue;
        std::vector<layout::AnchorGap> padded;
        const bool taken_off = (own[k] & (kInPair | kMarked)) != 0;
        const bool narrowed = taken_off || (own[k] & kKeptPair) != 0;
        for (std::size_t i = 0; i < gaps[k].size(); ++i) {
            const layout::AnchorGap& gap = gaps[k][i];
            if (gap.width != layout::kCommentGap && !narrowed) continue;
            if (!held(k, gap) || gap.end - gap.start <= gap.width || !padded_by_zorbel(k, i)) continue;
            if (gap.width != layout::kCommentGap) {
                padded.push_back(gap);
            } else {
                comment_padded.resize(n);
                comment_padded[k] = 1;
            }
        }
        if (padded.empty()) continue;
        storage.push_back(layout::narrowed_line(map.lines[k], padded));
        if (!taken_off) {
            before.resize(n);
            before[k] = storage.back();
        } else {
            map.lines[k] = storage.back();
        }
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
    std::vector<std::string_view> before;
    std::vector<std::uint8_t> comment_padded;
    if (style.grouping == Grouping::Sections && (style.fence_blocks || !style.keep_own_fences) &&
        selection.every_line()) {
        unpad_own_lines(map, style, unpadded, before, comment_padded);
    }
    // The grouper counts the lines it reads; zorbel's own fence lines are not
    // among them, so the selected ranges are renumbered to the lines it reads.
    const LineSelection local = renumbered(selection, map.source_lines);
    layout::StatementFences fences(map, style, local);
    fences.unpadded_lines(before, comment_padded);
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
