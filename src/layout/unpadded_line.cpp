/*
 * Locates the gaps before a line's anchors and its trailing comment, and rewrites a line with the
 * chosen gaps narrowed. Gaps are byte offsets obtained by subtracting pointers, so the tokens must
 * be views into the line itself. They are valid only for the line they were computed from.
 */
#include "layout/unpadded_line.hpp"

#include <cstdint>

#include "layout/anchor_cells.hpp"
#include "layout/trim.hpp"
#include "lexical/byte_search.hpp"
#include "lexical/tokenizer.hpp"

namespace zorbel::layout {

std::vector<AnchorGap> anchor_gaps(std::string_view line, const lexical::BracketContext& at_start,
                                   lexical::StatementHead head) {
    std::vector<AnchorGap> gaps;
    const std::size_t p = lexical::skip_spaces_and_tabs(line, 0);
    const std::string_view body = rtrim_view(line.substr(p));
    if (body.empty()) return gaps;
    // One slot per byte is enough, as a token holds at least one byte; the unused slots are cut
    // off afterwards.
    std::vector<std::string_view> tokens(body.size());
    tokens.resize(lexical::tokenize_views(body, tokens.data()));
    std::vector<std::uint32_t> anchors;
    const lexical::LineAnchors found =
        lexical::find_anchors(tokens.data(), tokens.size(), at_start, head, p == 0, anchors);
    // A line that closes a bracket opened before it is never aligned.
    if (!found.complete) return gaps;
    if (found.kind == lexical::AnchorKind::None) anchors.clear();
    const auto add = [&](std::size_t token, std::size_t width) {
        if (token == 0 || token >= tokens.size()) return;
        const std::string_view before = tokens[token - 1];
        const auto start = static_cast<std::size_t>(before.data() + before.size() - line.data());
        const auto end = static_cast<std::size_t>(tokens[token].data() - line.data());
        // Keeps the gaps ordered and free of overlap, which narrowed_line relies on.
        if (!gaps.empty() && start < gaps.back().end) return;
        gaps.push_back(AnchorGap{start, end, width});
    };
    for (const std::uint32_t a : anchors) add(a, kAnchorGap);
    if (found.has_comment) add(found.code_end, kCommentGap);
    return gaps;
}

std::string narrowed_line(std::string_view line, const std::vector<AnchorGap>& narrow) {
    std::string result;
    result.reserve(line.size());
    std::size_t copied = 0;
    for (const AnchorGap& gap : narrow) {
        const std::string_view text = line.substr(gap.start, gap.end - gap.start);
        // A gap holding a tab or any other byte but a space stays as written, and so does one
        // already narrow enough.
        if (gap.start < copied || text.size() <= gap.width ||
            text.find_first_not_of(' ') != std::string_view::npos) {
            continue;
        }
        // For `x    = 1` with the gap 1 to 5 and width 1, this copies `x`, adds one space and
        // resumes at byte 5, giving `x = 1`.
        result.append(line.substr(copied, gap.start - copied));
        result.append(gap.width, ' ');
        copied = gap.end;
    }
    result.append(line.substr(copied));
    return result;
}

}  // namespace zorbel::layout
