// Which lines of a text `align` may change.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zorbel {

// Line numbers are 1-based, as editors show them; a range is inclusive.
using LineRange = std::pair<std::size_t, std::size_t>;

struct LineSelection {
    // Empty: every line. Otherwise only the groups of lines that touch one of
    // these ranges are aligned, and every other line is copied byte for byte.
    std::vector<LineRange> ranges;
    // A line ending in a `# fmt: skip` comment is copied as it is and ends
    // the group before it.
    bool fmt_skip = false;

    bool every_line() const { return ranges.empty(); }
    bool selected(std::size_t line) const {
        if (ranges.empty()) return true;
        for (const LineRange& r : ranges) {
            if (r.first <= line && line <= r.second) return true;
        }
        return false;
    }
};

}  // namespace zorbel
