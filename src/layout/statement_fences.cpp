#include "layout/statement_fences.hpp"

#include <algorithm>

#include "layout/trim.hpp"
#include "lexical/byte_search.hpp"
#include "lexical/fmt_markers.hpp"

namespace zorbel::layout {

namespace {

std::string_view indent_of(std::string_view line) {
    return line.substr(0, lexical::skip_spaces_and_tabs(line, 0));
}

// Whether the line opens a definition: a decorator, `def`, `async def`, `class`.
bool defines(std::string_view line) {
    const std::string_view body = line.substr(lexical::skip_spaces_and_tabs(line, 0));
    const auto word = [&](std::string_view w) {
        return body.size() > w.size() && body.substr(0, w.size()) == w &&
               (body[w.size()] == ' ' || body[w.size()] == '\t');
    };
    return (!body.empty() && body[0] == '@') || word("def") || word("async") || word("class");
}

}  // namespace

bool StatementFences::definition_after_imports(std::size_t a) const {
    std::size_t p = a;
    while (p > 0 && rtrim_view(map_.lines[p - 1]).empty() && !map_.has(p - 1, lexical::kInString)) --p;
    return p > 0 && map_.has(p - 1, lexical::kImport) && defines(map_.lines[a]);
}

bool StatementFences::fenceable(std::size_t first, std::size_t last) const {
    const std::size_t a = map_.first[first];
    const std::size_t b = map_.last[last];
    // No fence line follows the imports directly (a formatter adds a blank
    // line after imports right before a comment), nor after blank lines
    // before a definition: Black 26.1 to 26.10 keep one blank line after the
    // imports before a comment where they keep two before a definition.
    std::size_t p = a;
    while (p > 0 && rtrim_view(map_.lines[p - 1]).empty() && !map_.has(p - 1, lexical::kInString)) --p;
    if (!map_.has(a, lexical::kFenceable) || map_.fenced_by_others(a, b) ||
        (a > 0 && map_.has(a - 1, lexical::kImport)) ||
        (p > 0 && map_.has(p - 1, lexical::kImport) && defines(map_.lines[a]))) {
        return false;
    }
    // Under skip marks, where a pair is the fallback and may land in a stub
    // file: above a definition, a fence line holds only below the two blank
    // lines that the formatters write before a definition in a module. Right
    // under the statement before it (overloads, stub files) Black and ruff
    // part the comment from it with blank lines; in a stub file, where they
    // write at most one blank line, they add or take away the blank line
    // above a comment by what stands around it.
    return !style_.skip_marks || !defines(map_.lines[a]) || p == 0 || p + 2 <= a;
}

bool StatementFences::selected(std::size_t first, std::size_t last) const {
    if (selection_.every_line()) return true;
    for (std::size_t k = first; k <= last; ++k) {
        if (selection_.selected(k + 1)) return true;
    }
    return false;
}

bool StatementFences::opens_after_blank_line(std::size_t a) const {
    if (a == 0 || !rtrim_view(map_.lines[a - 1]).empty()) return false;
    std::size_t k = a - 1;
    while (k > 0 && rtrim_view(map_.lines[k]).empty()) --k;
    if (rtrim_view(map_.lines[k]).empty()) return false;
    return indent_of(map_.lines[k]).size() < indent_of(map_.lines[a]).size();
}

bool StatementFences::only_comments_between(std::size_t a, std::size_t b) const {
    for (std::size_t k = a + 1; k < b; ++k) {
        if (map_.first[k] != k || map_.last[k] != k || map_.has(k, lexical::kFencedByOthers)) return false;
        const std::string_view body = map_.lines[k].substr(lexical::skip_spaces_and_tabs(map_.lines[k], 0));
        if (!rtrim_view(body).empty() && body[0] != '#') return false;
    }
    return true;
}

bool StatementFences::may_align(std::size_t first, std::size_t last) const {
    if (!style_.fence_blocks) return true;
    // Import lines are the import sorter's: padding there would fight it.
    for (std::size_t k = first; k <= last; ++k) {
        if (map_.has(k, lexical::kImport)) return false;
    }
    // A trailing mark needs no room between statements; only someone
    // else's fences must not cross the statements it protects.
    // (ruff ignores the mark of a statement right after a `fmt: on` line.)
    if (style_.skip_marks) {
        const std::size_t a = map_.first[first];
        return !map_.fenced_by_others(a, map_.logical_last[last]) &&
               (a == 0 || !map_.has(a - 1, lexical::kFencedByOthers));
    }
    return fenceable(first, last);
}

bool StatementFences::kept_boundary_before(std::size_t k) const {
    if (style_.fence_blocks || !style_.keep_own_fences) return false;
    // The regions stand in text order and do not overlap.
    const auto& regions = map_.own_regions;
    const auto at = std::lower_bound(regions.begin(), regions.end(), k,
                                     [](const lexical::OwnRegion& r, std::size_t line) { return r.end < line; });
    return at != regions.end() && (at->end == k || at->first == k);
}

bool StatementFences::protected_before(std::size_t first, std::size_t last) const {
    for (std::size_t k = first; k <= last; ++k) {
        if (map_.has(map_.logical_last[k], lexical::kOwnMark)) return true;
    }
    for (const lexical::OwnRegion& r : map_.own_regions) {
        if (r.first <= last && first < r.end) return true;
    }
    return false;
}

bool StatementFences::may_pad_comments(std::size_t first, std::size_t last) const {
    if (style_.fence_blocks || !style_.keep_own_fences) return true;
    for (std::size_t k = first; k <= last; ++k) {
        if (map_.has(k, lexical::kOwnMark)) return false;
    }
    return true;
}

void StatementFences::protect(std::size_t first, std::size_t last, const std::vector<std::uint32_t>& padded) {
    if (!style_.fence_blocks) return;
    if (style_.skip_marks) {
        padded_.resize(map_.lines.size(), 0);
        for (const std::uint32_t k : padded) padded_[k] = 1;
        blocks_.emplace_back(first, last);
    } else if (fenceable(first, last)) {
        ranges_.emplace_back(map_.first[first], map_.last[last]);
    }
}

void StatementFences::protect(std::size_t first, std::size_t last) {
    if (!style_.fence_blocks) return;
    if (style_.skip_marks) {
        padded_.resize(map_.lines.size(), 0);
        for (std::size_t k = first; k <= last; ++k) padded_[k] = 1;
        blocks_.emplace_back(first, last);
    } else if (fenceable(first, last)) {
        ranges_.emplace_back(map_.first[first], map_.last[last]);
    }
}

std::string_view StatementFences::as_before(std::size_t k) const {
    if (before_ == nullptr || k >= before_->size() || (*before_)[k].data() == nullptr) return map_.lines[k];
    return (*before_)[k];
}

std::vector<std::uint32_t> StatementFences::place_marks(std::vector<std::string_view>& lines) {
    std::vector<std::uint32_t> marks;
    // With line ranges, every mark stays: blocks outside the ranges that a
    // statement's mark protects are not aligned again to ask for it.
    if (style_.fence_blocks && !selection_.every_line()) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (map_.has(k, lexical::kOwnMark)) {
                marks.push_back(static_cast<std::uint32_t>(k));
            }
        }
    }
    if (!style_.fence_blocks) {
        // Without fences requested, zorbel's own marks stay where they were.
        if (style_.keep_own_fences) {
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (map_.has(k, lexical::kOwnMark)) marks.push_back(static_cast<std::uint32_t>(k));
            }
        }
        return marks;
    }
    std::vector<std::uint32_t> ends;
    for (const auto& [first, last] : blocks_) {
        // The last line of every logical line of the block takes a mark,
        // unless it already ends in someone's `# fmt: skip`.
        // Padding that pushes a line past the line length is not worth it:
        // the block is written as it was.
        bool too_long = false;
        for (std::size_t k = first; k <= last && !too_long; ++k) {
            too_long = rtrim_view(lines[k]).size() > style_.line_length &&
                       rtrim_view(map_.lines[k]).size() <= style_.line_length;
        }
        if (too_long) {
            for (std::size_t k = first; k <= last; ++k) lines[k] = as_before(k);
            continue;
        }
        ends.clear();
        bool holds = true;
        for (std::size_t k = first; k <= last; ++k) {
            // A line that got no padding is as the formatter writes it,
            // unless it keeps a wider gap before its comment than the
            // formatters' two spaces (the comment was not aligned again).
            if (padded_[k] == 0) {
                const std::string_view text = rtrim_view(lines[k].substr(lexical::skip_spaces_and_tabs(lines[k], 0)));
                const std::size_t gap = map_.has(k, lexical::kInString) ? 0 : lexical::trailing_comment_gap(text);
                if (gap == 0 || gap == 2) continue;
            }
            const std::uint32_t e = map_.logical_last[k];
            if (!ends.empty() && ends.back() == e) continue;
            // Nor on the line of a compound statement whose body stands
            // after its header's colon (`) -> int: ...`, `class P(Protocol): ...`,
            // `if x: return`): Black moves the body to a line of its own
            // (24.10 to 25.12, and 26.x for a multi-line header), and fails
            // to parse the next run's output; ruff 0.8 moves it too. A fence
            // pair around the statement holds in every release.
            if (map_.has(map_.first[e], lexical::kOneLiner)) {
                holds = false;
                break;
            }
            // A line that begins inside a string cannot be read back for its mark.
            if (map_.has(e, lexical::kInString)) {
                holds = false;
                break;
            }
            const std::string_view body = rtrim_view(lines[e].substr(lexical::skip_spaces_and_tabs(lines[e], 0)));
            if (lexical::ends_with_fmt_skip(body)) continue;
            ends.push_back(e);
            const std::size_t gap = lexical::trailing_comment_gap(body);
            holds = holds && (gap == 0 || gap == 2);
            // Nor does a mark push a line past the formatters' line length.
            const std::size_t length = rtrim_view(lines[e]).size();
            holds = holds && (length > style_.line_length || length + 2 + kSkipMark.size() <= style_.line_length);
        }
        // ruff drops the blank line between a block's header and its first
        // statement when that statement carries a skip mark: such a block is
        // written as it was.
        // Black 26.1 to 26.10 keep one blank line, not two, between the
        // imports and a definition whose header carries a skip mark (or a
        // fence line above it): such a definition is written as it was.
        if (opens_after_blank_line(map_.first[first]) || definition_after_imports(map_.first[first])) {
            for (std::size_t k = first; k <= last; ++k) lines[k] = as_before(k);
            continue;
        }
        // A pair never closes between a compound statement's header and its
        // body: the `fmt: on` line there is pycodestyle's E115, and ruff
        // re-spaces the header. Such a block is written as it was.
        if (holds) {
            marks.insert(marks.end(), ends.begin(), ends.end());
        } else if (fenceable(first, last) && !map_.has(map_.first[last], lexical::kOpensBlock)) {
            ranges_.emplace_back(map_.first[first], map_.last[last]);
        } else {
            for (std::size_t k = first; k <= last; ++k) lines[k] = as_before(k);
        }
    }
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

bool StatementFences::writes_endings_only() const {
    if (style_.fence_blocks) return false;
    // The regions and marks that write() keeps without fences requested.
    if (!map_.own_regions.empty() && (!selection_.every_line() || style_.keep_own_fences)) return false;
    if (style_.keep_own_fences) {
        for (const std::uint16_t f : map_.flags) {
            if ((f & lexical::kOwnMark) != 0) return false;
        }
    }
    return true;
}

std::string StatementFences::write(std::string_view aligned) {
    const std::size_t n = map_.lines.size();
    if (style_.fence_blocks && !style_.skip_marks) {
        for (std::size_t k = 0; k < n; ++k) {
            if (map_.first[k] == k && map_.has(k, lexical::kOneLiner) && fenceable(k, k) &&
                selected(k, map_.last[k])) {
                ranges_.emplace_back(k, map_.last[k]);
            }
        }
    }
    if (static_cast<std::size_t>(std::count(aligned.begin(), aligned.end(), '\n')) != n) {
        return std::string(aligned);
    }
    std::vector<std::string_view> lines(n);
    for (std::size_t k = 0, start = 0; k < n; ++k) {
        const std::size_t end = aligned.find('\n', start);
        lines[k] = aligned.substr(start, end - start);
        start = end + 1;
    }
    std::vector<std::uint32_t> marks = place_marks(lines);
    if (!marks.empty() && !ranges_.empty()) {
        // ruff ignores the mark of a statement that follows a `fmt: on`
        // line, even with comment or blank lines between them: such
        // statements at the pair's indentation join the pair above them.
        std::vector<std::uint8_t> marked(n, 0);
        for (const std::uint32_t k : marks) marked[k] = 1;
        const auto blank_or_comment = [&](std::size_t j) {
            const std::string_view body = rtrim_view(map_.lines[j].substr(lexical::skip_spaces_and_tabs(map_.lines[j], 0)));
            return map_.first[j] == j && map_.last[j] == j && (body.empty() || body[0] == '#');
        };
        // A statement that opens a block (a decorated `def`, say) cannot
        // join: the pair would close between its header and its body. The
        // pair above the statements goes instead, its own lines written as
        // they were, and the statements keep their marks.
        std::vector<std::uint8_t> dropped(ranges_.size(), 0);
        std::vector<std::uint32_t> chain;
        for (std::size_t i = 0; i < ranges_.size(); ++i) {
            auto& r = ranges_[i];
            chain.clear();
            std::uint32_t end = r.second;
            for (;;) {
                std::size_t j = end + 1;
                while (j < n && blank_or_comment(j)) ++j;
                if (j >= n || map_.first[j] != j || marked[map_.logical_last[j]] == 0 ||
                    map_.fenced_by_others(j, map_.last[j]) ||
                    indent_of(lines[j]) != indent_of(lines[r.first]) || !only_comments_between(end, j)) {
                    break;
                }
                if (map_.has(j, lexical::kOpensBlock)) {
                    dropped[i] = 1;
                    break;
                }
                chain.push_back(static_cast<std::uint32_t>(j));
                end = map_.last[j];
            }
            if (dropped[i]) {
                for (std::size_t k = r.first; k <= r.second; ++k) lines[k] = as_before(k);
                continue;
            }
            for (const std::uint32_t j : chain) marked[map_.logical_last[j]] = 0;
            r.second = end;
        }
        std::size_t kept_ranges = 0;
        for (std::size_t i = 0; i < ranges_.size(); ++i) {
            if (!dropped[i]) ranges_[kept_ranges++] = ranges_[i];
        }
        ranges_.resize(kept_ranges);
        marks.erase(std::remove_if(marks.begin(), marks.end(), [&](std::uint32_t k) { return marked[k] == 0; }),
                    marks.end());
    }

    // With line ranges, zorbel's own regions stay fenced: a region that a
    // new fence range crosses joins it; any other keeps its fence lines.
    // Without fences requested, a style that keeps them keeps them all.
    const auto crosses = [](const lexical::OwnRegion& r, const auto& m) {
        return r.first < r.end ? m.first < r.end && r.first <= m.second
                               : m.first < r.first && r.first <= m.second;
    };
    std::vector<const lexical::OwnRegion*> kept;
    if (!selection_.every_line() || (!style_.fence_blocks && style_.keep_own_fences)) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> joined;
        for (const lexical::OwnRegion& r : map_.own_regions) {
            const bool crossed =
                std::any_of(ranges_.begin(), ranges_.end(), [&](const auto& m) { return crosses(r, m); });
            if (!crossed) {
                kept.push_back(&r);
            } else if (r.first < r.end) {
                joined.emplace_back(r.first, r.end - 1);
            }
        }
        ranges_.insert(ranges_.end(), joined.begin(), joined.end());
    }

    // Overlapping ranges become one, and so do a clause with the one-line
    // statement it continues, and two ranges at one indentation with only
    // blank and comment lines between them.
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
    for (const auto& r : ranges_) {
        const bool joins =
            !merged.empty() &&
            (r.first <= merged.back().second ||
             (r.first == merged.back().second + 1 && map_.has(r.first, lexical::kJoinsPrevious)) ||
             (indent_of(lines[r.first]) == indent_of(lines[merged.back().first]) &&
              only_comments_between(merged.back().second, r.first)));
        if (joins) {
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }

    std::size_t next_kept = 0;  // the next kept region to open
    std::vector<const lexical::OwnRegion*> open_kept;
    std::size_t next_mark = 0;

    std::string text;
    text.reserve(aligned.size() + merged.size() * 64 + marks.size() * (kSkipMark.size() + 2));
    std::size_t next = 0;  // the next range
    std::string_view indent;
    // Before the first line break, the text's own kind: its first line's
    // ending, or, where no line of the map has one (one line, no break at
    // the end), the ending of zorbel's own fence lines that were taken out.
    std::string_view last_ending = "\n";
    std::size_t first_break = 0;
    while (first_break < n && map_.ending(first_break).empty()) ++first_break;
    if (first_break < n) {
        last_ending = map_.ending(first_break);
    } else {
        for (const lexical::OwnRegion& r : map_.own_regions) {
            const std::string_view fence = r.off.empty() ? r.on : r.off;
            const std::size_t cr = fence.find('\r');
            if (cr != std::string_view::npos) {
                last_ending = cr + 1 < fence.size() && fence[cr + 1] == '\n' ? "\r\n" : "\r";
                break;
            }
            if (fence.find('\n') != std::string_view::npos) break;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view line = lines[k];
        // A last line without a line break gets one when a fence follows it,
        // and so does that fence, as a second run would leave it.
        const std::string_view ending = map_.ending(k);
        if (!ending.empty()) last_ending = ending;
        for (; next_kept < kept.size() && kept[next_kept]->first == k; ++next_kept) {
            text.append(kept[next_kept]->off);
            if (kept[next_kept]->end == k) {
                text.append(kept[next_kept]->on);
            } else {
                open_kept.push_back(kept[next_kept]);
            }
        }
        if (next < merged.size() && merged[next].first == k) {
            indent = indent_of(line);
            text.append(indent).append(style_.fence_off).append(last_ending);
            if (!style_.fence_marker.empty()) {
                text.append(indent).append(style_.fence_marker).append(last_ending);
            }
        }
        if (next_mark < marks.size() && marks[next_mark] == k) {
            text.append(rtrim_view(line)).append("  ").append(kSkipMark);
            ++next_mark;
        } else {
            text.append(line);
        }
        if (next < merged.size() && merged[next].second == k) {
            text.append(last_ending).append(indent).append(style_.fence_on).append(last_ending);
            ++next;
        } else {
            text.append(ending);
        }
        while (!open_kept.empty() && open_kept.back()->end == k + 1) {
            text.append(open_kept.back()->on);
            open_kept.pop_back();
        }
    }
    for (; next_kept < kept.size(); ++next_kept) {  // empty regions after the last line
        text.append(kept[next_kept]->off).append(kept[next_kept]->on);
    }
    return text;
}

}  // namespace zorbel::layout
