#include "layout/statement_fences.hpp"

#include <algorithm>

#include "lexical/byte_search.hpp"

namespace zorbel::layout {

bool StatementFences::fenceable(std::size_t first, std::size_t last) const {
    const std::size_t a = map_.first[first];
    const std::size_t b = map_.last[last];
    return map_.has(a, lexical::kFenceable) && !map_.fenced_by_others(a, b) &&
           (a == 0 || !map_.has(a - 1, lexical::kImport));
}

bool StatementFences::selected(std::size_t first, std::size_t last) const {
    if (selection_.every_line()) return true;
    for (std::size_t k = first; k <= last; ++k) {
        if (selection_.selected(k + 1)) return true;
    }
    return false;
}

bool StatementFences::may_align(std::size_t first, std::size_t last) const {
    return !style_.fence_blocks || fenceable(first, last);
}

void StatementFences::protect(std::size_t first, std::size_t last) {
    if (!style_.fence_blocks || !fenceable(first, last)) return;
    ranges_.emplace_back(map_.first[first], map_.last[last]);
}

std::string StatementFences::write(std::string_view aligned) {
    const std::size_t n = map_.lines.size();
    if (style_.fence_blocks) {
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

    // With line ranges, zorbel's own regions stay fenced: a region that a
    // new fence range crosses joins it; any other keeps its fence lines.
    const auto crosses = [](const lexical::OwnRegion& r, const auto& m) {
        return r.first < r.end ? m.first < r.end && r.first <= m.second
                               : m.first < r.first && r.first <= m.second;
    };
    std::vector<const lexical::OwnRegion*> kept;
    if (!selection_.every_line()) {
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

    // Overlapping ranges become one, and so does a clause with the
    // one-line statement it continues.
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
    for (const auto& r : ranges_) {
        if (!merged.empty() &&
            (r.first <= merged.back().second ||
             (r.first == merged.back().second + 1 && map_.has(r.first, lexical::kJoinsPrevious)))) {
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }

    std::size_t next_kept = 0;  // the next kept region to open
    std::vector<const lexical::OwnRegion*> open_kept;

    std::string text;
    text.reserve(aligned.size() + merged.size() * 64);
    std::size_t next = 0;  // the next range
    std::string_view indent;
    std::string_view last_ending = "\n";
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t end = aligned.find('\n', start);
        const std::string_view line = aligned.substr(start, end - start);
        start = end + 1;
        // A last line without a line break gets one when a fence follows it,
        // and so does that fence, as a second run would leave it.
        const std::string_view ending = map_.endings[k];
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
            indent = line.substr(0, lexical::skip_spaces_and_tabs(line, 0));
            text.append(indent).append(style_.fence_off).append(last_ending);
            if (!style_.fence_marker.empty()) {
                text.append(indent).append(style_.fence_marker).append(last_ending);
            }
        }
        text.append(line);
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
