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
            if (map_.first[k] == k && map_.has(k, lexical::kOneLiner) && fenceable(k, k)) {
                ranges_.emplace_back(k, map_.last[k]);
            }
        }
    }
    if (static_cast<std::size_t>(std::count(aligned.begin(), aligned.end(), '\n')) != n) {
        return std::string(aligned);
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
        // A last line without a line break gets one when a fence follows it.
        const std::string_view ending = map_.endings[k];
        if (!ending.empty()) last_ending = ending;
        if (next < merged.size() && merged[next].first == k) {
            indent = line.substr(0, lexical::skip_spaces_and_tabs(line, 0));
            text.append(indent).append(style_.fence_off).append(last_ending);
            if (!style_.fence_marker.empty()) {
                text.append(indent).append(style_.fence_marker).append(last_ending);
            }
        }
        text.append(line);
        if (next < merged.size() && merged[next].second == k) {
            text.append(last_ending).append(indent).append(style_.fence_on).append(ending);
            ++next;
        } else {
            text.append(ending);
        }
    }
    return text;
}

}  // namespace zorbel::layout
