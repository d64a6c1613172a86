// Grouping::Sections: a block of complete code lines of one indentation is
// split into runs of lines of one kind, each run into sections by the
// outlier rule, and a section that would push a line past the line length
// splits at that line. Trailing comments form their own runs across kinds,
// aligned after the anchors are.
#include <algorithm>

#include "layout/display_width.hpp"
#include "lexical/line_anchors.hpp"
#include "lexical/token_class.hpp"
#include "reformat/line_grouper.hpp"
#include "reformat/sections.hpp"

namespace zorbel::reformat {

namespace {

bool same_run(const lexical::LineAnchors& a, const lexical::BracketContext& ba,
              const lexical::LineAnchors& b, const lexical::BracketContext& bb) {
    if (a.kind != b.kind || a.kind == lexical::AnchorKind::None) return false;
    if (ba.depth != bb.depth) return false;
    if (ba.depth > 0 && (ba.kept == 0 || bb.kept == 0 || ba.innermost[0] != bb.innermost[0])) {
        return false;
    }
    return a.kind != lexical::AnchorKind::Row || (a.items == b.items && a.callee == b.callee);
}

}  // namespace

void LineGrouper::add_to_block(Member& m) {
    if (m.brackets.depth == 0) {
        // A statement led by a keyword has no anchor: without a comment it
        // ends every run untokenized.
        const std::string_view word = lexical::leading_word(m.body);
        head_ = lexical::statement_head(word);
        if (lexical::is_keyword(word) && m.body.find('#') == std::string_view::npos) {
            close_group();
            out_.line(m.text, {}, m.ending);
            return;
        }
    }
    if (!group_.empty() && m.indent != group_.front().indent) close_group();
    tokenize(m);
    m.anchor_first = anchors_.size();
    m.anchors = lexical::find_anchors(tokens_.data() + m.first, m.count, m.brackets, head_,
                                      m.indent.empty(), anchors_);
    m.anchor_count = anchors_.size() - m.anchor_first;
    const bool lone = m.anchors.kind == lexical::AnchorKind::None && !m.anchors.has_comment;
    if (m.anchors.code_end == 0 || !m.anchors.complete || lone) {
        // A comment line, a line that is not complete on its own, or one
        // with no anchor at all ends every run and stays as it is.
        close_group();
        out_.line(m.text, {}, m.ending);
        return;
    }
    group_.push_back(m);
}

layout::AnchoredLine LineGrouper::anchored(const Member& m) const {
    return layout::AnchoredLine{m.body,
                                tokens_.data() + m.first,
                                m.anchors.code_end,
                                m.anchors.has_comment,
                                anchors_.data() + m.anchor_first,
                                m.anchors.kind == lexical::AnchorKind::None ? 0 : m.anchor_count,
                                m.anchors.operator_end};
}

bool LineGrouper::kept_boundary(std::size_t k) const {
    // The map counts its lines from 0.
    return fences_ != nullptr && fences_->kept_boundary_before(group_[k].number - 1);
}

bool LineGrouper::may_write(std::size_t s, std::size_t e, std::size_t padded) {
    bool untouched = selection_ != nullptr && !selection_->every_line();
    for (std::size_t k = s; untouched && k < e; ++k) untouched = kept(group_[k].number);
    if (untouched) return false;
    // Under fences, a section is aligned (and protected) only when enough of
    // its lines get padding to pay for the protection.
    if (style_.statement_fences && style_.fence_blocks &&
        padded < std::max<std::size_t>(style_.fence_min_lines, 1)) {
        return false;
    }
    if (fences_ == nullptr) return true;
    // The map counts its lines from 0.
    const std::size_t first = group_[s].number - 1;
    const std::size_t last = group_[e - 1].number - 1;
    if (!fences_->may_align(first, last)) return false;
    if (padded > 0) fences_->protect(first, last, padded_lines_);
    return true;
}

void LineGrouper::align_section(std::size_t s, std::size_t e) {
    if (e - s < 2) return;
    const std::size_t anchors = group_[s].anchor_count;
    const std::size_t at = columns_.size();
    columns_.resize(at + anchors, 0);
    for (std::size_t k = s; k < e; ++k) {
        for (std::size_t j = 0; j < anchors; ++j) {
            columns_[at + j] = std::max(columns_[at + j], widths_[cells_[k].first + j]);
        }
    }
    // A line that padding would push past the line length stays as written
    // and splits the section; the rest are aligned without it.
    std::size_t padded = 0;
    padded_lines_.clear();
    for (std::size_t k = s; k < e; ++k) {
        const Cells& c = cells_[k];
        std::size_t aligned = 0;
        std::size_t unpadded = 0;
        for (std::size_t j = 0; j < anchors; ++j) {
            aligned += columns_[at + j] + layout::kAnchorGap;
            unpadded += widths_[c.first + j] + layout::kAnchorGap;
        }
        const std::size_t tail = widths_[c.first + anchors] + c.indent +
                                 (group_[k].anchors.has_comment ? layout::kCommentGap + c.comment : 0);
        if (aligned + tail > style_.line_length && aligned > unpadded) {
            columns_.resize(at);
            align_section(s, k);
            align_section(k + 1, e);
            return;
        }
        if (aligned > unpadded) {
            ++padded;
            padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
        }
    }
    if (!may_write(s, e, padded)) {
        columns_.resize(at);
        return;
    }
    for (std::size_t k = s; k < e; ++k) {
        Cells& c = cells_[k];
        c.columns = at;
        c.code = widths_[c.first + anchors];
        for (std::size_t j = 0; j < anchors; ++j) c.code += columns_[at + j] + layout::kAnchorGap;
    }
}

void LineGrouper::align_comments(std::size_t s, std::size_t e) {
    if (e - s < 2) return;
    std::size_t column = 0;
    for (std::size_t k = s; k < e; ++k) column = std::max(column, cells_[k].code + layout::kCommentGap);
    std::size_t padded = 0;
    padded_lines_.clear();
    for (std::size_t k = s; k < e; ++k) {
        const Cells& c = cells_[k];
        const bool pads = column > c.code + layout::kCommentGap;
        if (pads && c.indent + column + c.comment > style_.line_length) {
            align_comments(s, k);
            align_comments(k + 1, e);
            return;
        }
        if (pads) {
            ++padded;
            padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
        }
    }
    if (padded > 0 && fences_ != nullptr &&
        !fences_->may_pad_comments(group_[s].number - 1, group_[e - 1].number - 1)) {
        return;
    }
    if (!may_write(s, e, padded)) return;
    for (std::size_t k = s; k < e; ++k) cells_[k].comment_at = column;
}

void LineGrouper::close_sections() {
    const std::size_t n = group_.size();
    if (n == 1) {  // nothing to line up with
        out_.line(group_.front().text, {}, group_.front().ending);
        return;
    }
    const Widths w = style_.widths;
    cells_.assign(n, Cells{});
    widths_.clear();
    columns_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const layout::AnchoredLine line = anchored(group_[k]);
        Cells& c = cells_[k];
        c.indent = layout::text_width(w, group_[k].indent);
        c.comment = layout::text_width(w, layout::comment_text(line));
        c.code = layout::text_width(w, layout::written_code(line));
        c.first = widths_.size();
        for (std::size_t j = 0; j <= line.anchor_count && line.anchor_count > 0; ++j) {
            widths_.push_back(layout::cell_width(w, line, j));
        }
    }

    // Runs of one kind, split into sections at outlier keys.
    for (std::size_t r = 0; r < n;) {
        const Member& head = group_[r];
        std::size_t end = r + 1;
        while (end < n && same_run(head.anchors, head.brackets, group_[end].anchors, group_[end].brackets) &&
               !kept_boundary(end)) {
            ++end;
        }
        if (head.anchors.kind != lexical::AnchorKind::None) {
            SectionSplitter split(small_key(head.anchors.kind));
            std::size_t s = r;
            for (std::size_t k = r; k < end; ++k) {
                if (split.starts_new(widths_[cells_[k].first]) && k > s) {
                    align_section(s, k);
                    s = k;
                }
            }
            align_section(s, end);
        }
        r = end;
    }

    // Trailing comments: runs of lines that hold one, keyed by their code.
    for (std::size_t r = 0; r < n;) {
        if (!group_[r].anchors.has_comment) {
            ++r;
            continue;
        }
        std::size_t end = r;
        SectionSplitter split(kSmallKey);
        std::size_t s = r;
        for (; end < n && group_[end].anchors.has_comment && (end == r || !kept_boundary(end)); ++end) {
            if (split.starts_new(cells_[end].code) && end > s) {
                align_comments(s, end);
                s = end;
            }
        }
        align_comments(s, end);
        r = end;
    }

    for (std::size_t k = 0; k < n; ++k) {
        const Member& m = group_[k];
        const Cells& c = cells_[k];
        if (c.columns == layout::kWritten && c.comment_at == layout::kWritten) {
            out_.line(m.text, {}, m.ending);
            continue;
        }
        std::string& text = out_.open();
        text.append(m.indent);
        layout::write_anchored(w, anchored(m),
                               c.columns == layout::kWritten ? nullptr : columns_.data() + c.columns,
                               c.comment_at, text);
        out_.close(m.ending);
    }
}

}  // namespace zorbel::reformat
