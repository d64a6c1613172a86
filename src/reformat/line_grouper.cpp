#include "reformat/line_grouper.hpp"

#include <iostream>

#include "layout/token_gaps.hpp"
#include "layout/trim.hpp"
#include "lexical/byte_search.hpp"
#include "lexical/fmt_markers.hpp"
#include "lexical/oneline_statement.hpp"
#include "lexical/python_line_breaks.hpp"
#include "lexical/python_token_joins.hpp"
#include "lexical/tokenizer.hpp"
#include "lexical/tokens_match.hpp"

namespace zorbel::reformat {

namespace {

std::string_view without_final_cr(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

}  // namespace

void LineGrouper::add(std::string_view line, std::string_view ending) {
    ++line_number_;
    line_after_row_ = row_before_;
    row_before_ = false;
    line_after_comment_ = comment_before_;
    comment_before_ = false;
    // A line that touches a string literal or a line continuation, holds a
    // byte that Python reads as layout (a carriage return inside it, a form
    // feed in its indentation), or lies in a `# fmt: off` region, is copied
    // through and ends the open group.
    // zorbel's own markers are read by `align` only, not by the class's methods.
    const bool own_markers = selection_ != nullptr && selection_->fmt_skip;
    lexical::BracketContext at_start;
    if (track_brackets_) at_start = brackets_.context();
    // A `# zorbel: off` region ends with its block, which a line inside
    // brackets does not end: `align` follows the brackets in every style.
    const bool brackets = track_brackets_ || own_markers;
    const bool begins_statement = !strings_.inside() && !after_continuation_ &&
                                  (!brackets || brackets_.depth() == 0);
    const lexical::LineStrings s =
        lexical::scan_line_strings(line, strings_, brackets ? &brackets_ : nullptr);
    const std::size_t p = lexical::skip_spaces_and_tabs(line, 0);
    const bool verbatim = s.begins_in_string || s.ends_in_string || s.ends_with_continuation ||
                          after_continuation_ || lexical::form_feed_in_indentation(line, p) ||
                          (carriage_returns_ && lexical::holds_inner_carriage_return(line));
    after_continuation_ = s.ends_with_continuation;

    // Only a comment line can be a marker.
    lexical::FmtMarker marker = s.begins_in_string || p == line.size() || line[p] != '#'
                                    ? lexical::FmtMarker::None
                                    : lexical::fmt_marker(line);
    if (!own_markers && (marker == lexical::FmtMarker::ZorbelOff || marker == lexical::FmtMarker::ZorbelOn)) {
        marker = lexical::FmtMarker::None;
    }
    if (own_markers && begins_statement && p < line.size() && line[p] != '#') {
        zorbel_off_.statement(line);
    }
    // A `# zorbel: off` region is kept as written, whatever the style.
    const bool as_written = zorbel_off_.active() || marker == lexical::FmtMarker::ZorbelOff ||
                            marker == lexical::FmtMarker::ZorbelOn;
    const bool protect = in_fmt_off_ || marker != lexical::FmtMarker::None;
    if (marker == lexical::FmtMarker::Off) in_fmt_off_ = true;
    if (marker == lexical::FmtMarker::On) in_fmt_off_ = false;
    zorbel_off_.marker(marker);

    if (style_.grouping == Grouping::Sections && verbatim && at_start.depth == 0 &&
        !s.begins_in_string) {
        head_ = lexical::StatementHead::Other;
    }
    if (verbatim) {
        close_group();
        out_.line(without_final_cr(line), {}, ending);
        return;
    }
    if (protect || as_written) {
        close_group();
        out_.line(kept(line_number_) || as_written ? line : layout::unaligned_text(style_, line), {},
                  ending);
        return;
    }

    if (p == line.size()) {  // blank
        close_group();
        out_.line(kept(line_number_) ? line : layout::unaligned_text(style_, line), {}, ending);
        return;
    }

    // The tokens are taken from the content without its trailing white
    // space, so that a comment's trailing spaces never decide the pattern.
    const std::string_view body = layout::rtrim_view(line.substr(p));
    if (selection_ != nullptr && selection_->fmt_skip && lexical::ends_with_skip(body)) {
        close_group();
        out_.line(line, {}, ending);
        return;
    }

    if (style_.grouping == Grouping::Sections) {
        Member m(line, ending, p, body, line_number_, at_start);
        add_to_block(m);
        return;
    }
    // The line is built in place, after the open group's lines, and is
    // written with them only if it joins them.
    Member& m = group_.emplace_back(line, ending, p, body, line_number_, at_start);
    const std::size_t before = group_.size() - 1;
    if (before > 0 && !joins_group(group_.front(), m)) {
        close_group(m.tokenized ? m.first : tokens_.size(), before);
        Member& read = group_.front();
        read.first = 0;
        read.joined = false;  // its joins, if found, went with the group's
    }
}

void LineGrouper::tokenize(Member& m) {
    if (m.tokenized) return;
    m.first = tokens_.size();
    m.count = lexical::tokenize_views(m.body, tokens_.make_room(m.body.size()));
    tokens_.commit(m.count);
    m.tokenized = true;
}

// Lines are compared by their length without trailing white space: a line
// copied through loses it, and must group the same way when read again.
bool LineGrouper::joins_group(Member& first, Member& m) {
    if (m.indent != first.indent) return false;
    if ((m.length > first.length ? m.length - first.length : first.length - m.length) > 10) {
        return false;
    }
    // The group's first line is tokenized before `m`, so that the tokens of
    // the line being read come last.
    tokenize(first);
    tokenize(m);
    return m.count == first.count &&
           lexical::tokens_match(tokens_.data() + first.first, tokens_.data() + m.first, m.count);
}

void LineGrouper::find_joins(Member& m) {
    if (m.joined) return;
    m.join_first = joins_.size();
    m.spaced = lexical::python_token_joins(m.body, tokens_.data() + m.first, m.count, joins_);
    m.join_count = joins_.size() - m.join_first;
    m.joined = true;
}

layout::BlockLine LineGrouper::block_line(const Member& m) const {
    return layout::BlockLine{m.text,
                             m.indent,
                             tokens_.data() + m.first,
                             m.count,
                             joins_.data() + m.join_first,
                             m.join_count,
                             m.ending};
}

void LineGrouper::close_group(std::size_t keep, std::size_t members) {
    const std::size_t n = members;
    if (n == 0) return;
    if (style_.grouping == Grouping::Sections) {
        close_sections();
        tokens_.erase_front(keep);
        anchors_.clear();
        group_.clear();
        return;
    }

    bool untouched = selection_ != nullptr && !selection_->every_line();
    for (std::size_t k = 0; untouched && k < n; ++k) untouched = kept(group_[k].number);
    if (untouched) {
        // No line of the group is selected: every line as it was.
        for (std::size_t k = 0; k < n; ++k) out_.line(group_[k].text, {}, group_[k].ending);
    } else if (n == 1 && style_.copy_unaligned_lines && !style_.fence_oneline_statements) {
        out_.line(group_.front().text, {}, group_.front().ending);  // copied as it stands
    } else if (n == 1) {
        // A lone line needs its tokens only when its first token opens a
        // compound statement; otherwise that token alone decides.
        const Member& m = group_.front();
        std::string_view head;
        const std::string_view* tokens = tokens_.data() + m.first;
        std::size_t count = m.count;
        if (!m.tokenized) {
            count = lexical::tokenize_views(m.body, &head, 1);
            tokens = &head;
            if (count == 1 && lexical::opens_oneline_statement(head)) {
                // Only the lone line is untokenized here, and no line after it.
                tokenize(group_.front());
                tokens = tokens_.data() + m.first;
                count = m.count;
                keep = tokens_.size();
            }
        }
        const layout::BlockLine line{m.text, m.indent, tokens,  count,
                                     nullptr, 0,        m.ending};
        layout::emit_group(&line, 1, style_, out_, scratch_);
    } else if (fences_ != nullptr &&
               // The map counts its lines from 0.
               !fences_->may_align(group_.front().number - 1, group_[n - 1].number - 1)) {
        // Nothing would keep this block aligned through a formatter run.
        for (std::size_t k = 0; k < n; ++k) {
            out_.line(layout::unaligned_text(style_, group_[k].text), {}, group_[k].ending);
        }
    } else {
        // Python tokens split across tokens matter only where lines are rebuilt.
        bool spaced = false;
        for (std::size_t k = 0; k < n; ++k) {
            find_joins(group_[k]);
            spaced = spaced || group_[k].spaced;
        }
        if (spaced) {
            // A line whose tokens split a Python token at white space cannot
            // be rebuilt: every line of the group is copied through alone.
            for (std::size_t k = 0; k < n; ++k) {
                layout::BlockLine line = block_line(group_[k]);
                line.joins = nullptr;
                line.join_count = 0;
                layout::emit_group(&line, 1, style_, out_, scratch_);
            }
            drop_closed(keep, n);
            return;
        }
        block_.resize(n);
        for (std::size_t k = 0; k < n; ++k) block_[k] = block_line(group_[k]);
        const bool padded = layout::emit_group(block_.data(), n, style_, out_, scratch_);
        if (fences_ != nullptr && padded) {
            fences_->protect(group_.front().number - 1, group_[n - 1].number - 1);
        }
    }

    drop_closed(keep, n);
}

void LineGrouper::drop_closed(std::size_t keep, std::size_t members) {
    tokens_.erase_front(keep);
    joins_.clear();
    group_.erase(group_.begin(), group_.begin() + static_cast<std::ptrdiff_t>(members));
}

void write_trace_line(std::size_t number, std::string_view text) {
    std::cout << "reformat " << number << text << std::endl;
}

}  // namespace zorbel::reformat
