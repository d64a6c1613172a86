// Where a run of lines of one kind splits into sections: at a key that is
// an outlier among the keys of the section so far. Keys are widths of the
// text before a line's first anchor, measured with every gap at its
// unpadded width, so that the split does not depend on earlier padding.
#pragma once

#include <cmath>
#include <cstddef>

#include "lexical/line_anchors.hpp"

namespace zorbel::reformat {

// Keys at most this wide stay together when the previous line's key is too.
inline constexpr std::size_t kSmallKey = 40;
// The same for assignments: a short target is not pushed under a long one.
inline constexpr std::size_t kSmallAssignKey = 12;
// A key this many times the section's geometric mean (or its inverse)
// starts a new section.
inline constexpr double kOutlierRatio = 2.5;

inline std::size_t small_key(lexical::AnchorKind kind) {
    return kind == lexical::AnchorKind::Assign ? kSmallAssignKey : kSmallKey;
}

class SectionSplitter {
public:
    explicit SectionSplitter(std::size_t small) : small_(small) {}

    // Takes the next line's key; returns whether it starts a new section
    // (the first line always does).
    bool starts_new(std::size_t key) {
        const double k = static_cast<double>(key > 0 ? key : 1);
        bool fresh = count_ == 0;
        if (!fresh && (key > small_ || previous_ > small_)) {
            const double ratio = k / std::exp(log_sum_ / static_cast<double>(count_));
            fresh = ratio >= kOutlierRatio || ratio <= 1.0 / kOutlierRatio;
        }
        if (fresh) {
            log_sum_ = 0;
            count_ = 0;
        }
        log_sum_ += std::log(k);
        ++count_;
        previous_ = key;
        return fresh;
    }

private:
    std::size_t small_;
    double log_sum_ = 0;
    std::size_t count_ = 0;
    std::size_t previous_ = 0;
};

}  // namespace zorbel::reformat
