// Grouping::Sections: a block of complete code lines of one indentation is
// split into runs of lines of one kind, each run into sections by the
// outlier rule, and a section that would push a line past the line length
// splits at that line. Trailing comments form their own runs across kinds,
// aligned after the anchors are.
#include <algorithm>
#include <cctype>

#include "layout/display_width.hpp"
#include "lexical/line_anchors.hpp"
#include "lexical/token_class.hpp"
#include "reformat/line_grouper.hpp"
#include "reformat/sections.hpp"
#include "reformat/table_rules.hpp"

namespace zorbel::reformat {

namespace {

// Two lines fit one run only with the same anchor kind and depth and, inside brackets, the same
// innermost bracket character. A context that recorded no bracket (kept == 0) cannot be compared,
// so it never matches. Rows must also agree in item count and callee: a row of two items does not
// join a row of three. close_sections() compares each line with the first line of its run, not
// with its neighbour.
bool same_run(const lexical::LineAnchors& a, const lexical::BracketContext& ba,
              const lexical::LineAnchors& b, const lexical::BracketContext& bb) {
    if (a.kind != b.kind || a.kind == lexical::AnchorKind::None) return false;
    if (ba.depth != bb.depth) return false;
    if (ba.depth > 0 && (ba.kept == 0 || bb.kept == 0 || ba.innermost[0] != bb.innermost[0])) {
        return false;
    }
    return a.kind != lexical::AnchorKind::Row || (a.items == b.items && a.callee == b.callee);
}

// Words after which an opening parenthesis does not count as a call's. opens_call() relies on this
// so that `return (` or `in (` is not taken for `f(`.
bool is_keyword_name(std::string_view t) {
    return t == "if" || t == "while" || t == "for" || t == "return" || t == "not" || t == "and" ||
           t == "or" || t == "in" || t == "is" || t == "yield" || t == "await" || t == "assert" ||
           t == "del" || t == "raise" || t == "elif" || t == "else" || t == "with" || t == "print";
}

// A line that leaves open a call's parenthesis: `f(`, `obj.method(`.
bool opens_call(const std::string_view* t, std::size_t code_end) {
    // The parenthesis has to be the last code token and needs a token before it to tell a call
    // from plain grouping.
    if (code_end < 2 || t[code_end - 1] != "(") return false;
    const std::string_view before = t[code_end - 2];
    // Calling the result of a call or a subscript, as in `f(x)(` or `table[0](`.
    if (before == ")" || before == "]") return true;
    // Bytes from 0x80 up count as the start of a name, so names that begin with a non-ASCII letter
    // are calls too. The casts matter: isalpha() is undefined for a negative char.
    return !before.empty() &&
           (std::isalpha(static_cast<unsigned char>(before[0])) || before[0] == '_' ||
            static_cast<unsigned char>(before[0]) >= 0x80) &&
           !is_keyword_name(before);
}

bool is_closing_token(std::string_view t) { return t == ")" || t == "]" || t == "}"; }

}  // namespace

// Keeps scopes_ as a stack of strictly increasing indentation, counted in bytes. With a class at 0
// and a def at 4, a line at 8 finds the def on top and is in a function; a following line at 4
// pops the def, finds the class and is not.
void LineGrouper::enter_scope(const Member& m, std::string_view word) {
    const std::size_t indent = m.indent.size();
    while (!scopes_.empty() && scopes_.back().indent >= indent) scopes_.pop_back();
    // Read before the push below, so a `def` line itself belongs to the scope around it. Only the
    // innermost scope counts: a class body inside a function is not a function's body.
    in_function_ = !scopes_.empty() && scopes_.back().function;
    if (word == "async") {
        // `async def`: the next word, after any spaces or tabs.
        const std::size_t at = m.body.find_first_not_of(" \t\f", word.size());
        // Without white space after it, as in `async(`, the word is not followed by a definition
        // and stays as it is.
        if (at != std::string_view::npos && at > word.size()) {
            const std::size_t end = m.body.find_first_of(" \t\f(", at);
            word = m.body.substr(at, end == std::string_view::npos ? end : end - at);
        }
    }
    const bool def = word == "def";
    if (def || word == "class") scopes_.push_back(Scope{indent, def});
}

// Either appends the line to the open block or closes the block and writes the line unchanged. The
// block is always closed before the line is written, which keeps the output in input order. The
// flags set on the way describe the line to close_group(), so they have to be set before it is
// called.
void LineGrouper::add_to_block(Member& m) {
    const bool code = !m.body.empty() && m.body[0] != '#';
    if (!group_.empty()) {
        const std::size_t depth = group_.back().brackets.depth;
        block_closed_by_line_ = true;
        // A bracket depth is the one where a line begins, so a lone `]` still has the depth of the
        // entries above it; its first character shows that it leaves the bracket. A comment line
        // never ends a bracket here.
        block_ends_bracket_ = code && (m.brackets.depth < depth ||
                                       (m.brackets.depth == depth && is_closing_token(m.body.substr(0, 1))));
    }
    if (code) {
        // Compared before code_depth_ is overwritten. After `X = [`, which begins at depth 0, the
        // first entry begins at depth 1 and opens the entries; the second finds code_depth_
        // already at 1 and does not. Comment lines leave the depth alone.
        m.opens_entries = m.brackets.depth > code_depth_;
        code_depth_ = m.brackets.depth;
    }
    // Clears block_closed_by_line_ on every return path, so that a block closed by finish() is not
    // mistaken for one that a line closed.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{block_closed_by_line_};
    if (m.brackets.depth == 0) {
        // A statement led by a keyword has no anchor: without a comment it
        // ends every run untokenized.
        const std::string_view word = lexical::leading_word(m.body);
        // Updated at depth 0 only: lines inside brackets keep the head of the statement that holds
        // them, which is how a parameter line knows that it belongs to a `def`.
        head_ = lexical::statement_head(word);
        enter_scope(m, word);
        // A `#` inside a string also fails this test; that only sends the line through the
        // tokenizer below.
        if (lexical::is_keyword(word) && m.body.find('#') == std::string_view::npos) {
            close_group();
            out_.line(m.text, {}, m.ending);
            return;
        }
    }
    // This has to come before tokenize(): close_group() without arguments drops every token held,
    // and would take this line's tokens with it.
    if (!group_.empty() && m.indent != group_.front().indent) close_group();
    tokenize(m);
    // Anchors of all lines share anchors_; find_anchors() appends this line's, and the growth of
    // the vector gives their count.
    m.anchor_first = anchors_.size();
    m.anchors = lexical::find_anchors(tokens_.data() + m.first, m.count, m.brackets, head_,
                                      m.indent.empty(), anchors_);
    m.anchor_count = anchors_.size() - m.anchor_first;
    m.head = head_;
    m.in_function = in_function_;
    // call_open_ still speaks of an earlier line here, since this line's own value is set further
    // down. The test of `kept` guards the read of innermost[0].
    m.in_call = m.brackets.depth > 0 && m.brackets.kept > 0 && m.brackets.innermost[0] == '(' &&
                call_open_;
    if (!m.anchors.complete && m.anchors.code_end > 0) {
        const std::string_view* t = tokens_.data() + m.first;
        const std::size_t end = m.anchors.code_end;
        call_open_ = opens_call(t, end);
        // A row of a table that this line opens or continues, or one that
        // closes it: the block around it is not the whole table.
        row_before_ = t[end - 1] == ",";
        // Inside brackets, an incomplete line that does not start by closing one, such as `(3,
        // 4)]`, is a further entry that the block above cannot take in.
        block_before_row_ = m.brackets.depth > 0 && !is_closing_token(t[0]);
        // Needs a single plain name before the `=`: `name = f(` qualifies with four tokens, while
        // `obj.attr = f(` does not have `=` as its second token.
        block_before_assign_ = m.brackets.depth == 0 && end > 2 && t[1] == "=" &&
                               lexical::leading_word(t[0]) == t[0] && !t[0].empty();
    }
    // A line without an anchor is still held when it has a trailing comment, because comments are
    // aligned across kinds.
    const bool lone = m.anchors.kind == lexical::AnchorKind::None && !m.anchors.has_comment;
    if (m.anchors.code_end == 0 || !m.anchors.complete || lone) {
        // A comment line, a line that is not complete on its own, or one
        // with no anchor at all ends every run and stays as it is.
        comment_before_ = m.anchors.code_end > 0 && m.anchors.has_comment;
        block_before_comment_ = comment_before_;
        // This also drops the tokens just made for this line, which is harmless as the line is
        // written from its text. The three block_before_ flags are valid for this one closing and
        // are cleared right after it, or the next block would inherit them.
        close_group();
        block_before_row_ = false;
        block_before_assign_ = false;
        block_before_comment_ = false;
        out_.line(m.text, {}, m.ending);
        return;
    }
    // Taken only when a block opens, because these flags tell what stands directly above its first
    // line; later lines must not overwrite them.
    if (group_.empty()) {
        block_after_row_ = line_after_row_;
        block_after_comment_ = line_after_comment_;
    }
    group_.push_back(m);
}

// Builds a view with raw pointers into tokens_ and anchors_. It is made anew at each use and must
// not be kept while either buffer may grow. A line of kind None reports no anchors, so loops over
// them do nothing.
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

// Sets a comment column only when the fences report earlier padding. Otherwise comment_at stays
// kWritten and the gap is left alone.
void LineGrouper::leave_out_comment(std::size_t k) {
    // The map counts its lines from 0.
    if (fences_ != nullptr && fences_->comment_padded_before(group_[k].number - 1)) {
        cells_[k].comment_at = cells_[k].code + layout::kCommentGap;
    }
}

// The last gate before a section is aligned, and not a pure query: on success it registers the
// protection. Call it only when nothing else can still refuse the section, and with padded_lines_
// already filled for exactly these lines.
bool LineGrouper::may_write(std::size_t s, std::size_t e, std::size_t padded) {
    // Stays true only if no line of the section is selected. One selected line is enough to let
    // the whole section be aligned, since its neighbours have to move with it.
    bool untouched = selection_ != nullptr && !selection_->every_line();
    for (std::size_t k = s; untouched && k < e; ++k) untouched = kept(group_[k].number);
    if (untouched) return false;
    // Under fences, a section is aligned (and protected) only when enough of
    // its lines get padding to pay for the protection.
    if (style_.statement_fences && style_.fence_blocks &&
        padded < std::max<std::size_t>(style_.fence_min_lines, 1)) {
        // With fence_min_lines at 3, a section that pads two lines is refused. A setting of 0 acts
        // as 1, so a section without padding is refused as well.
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

// Each line is compared with the one before it, which is enough for a single common column. `wide`
// is complete only when the result is true, as a mismatch returns early.
bool LineGrouper::written_aligned(std::size_t s, std::size_t e, std::size_t& wide) const {
    const std::size_t anchors = group_[s].anchor_count;
    wide = 0;
    std::vector<std::size_t> at(anchors, 0);
    for (std::size_t k = s; k < e; ++k) {
        const layout::AnchoredLine line = anchored(group_[k]);
        bool wider = false;
        for (std::size_t j = 0; j < anchors; ++j) {
            if (!written_gap_at_least(line, j, layout::kAnchorGap)) return false;
            const std::size_t column = written_column(style_.widths, line, j);
            if (k > s && column != at[j]) return false;
            at[j] = column;
            wider = wider || written_gap_at_least(line, j, layout::kAnchorGap + 1);
        }
        wide += wider ? 1 : 0;
    }
    return true;
}

bool LineGrouper::protected_before(std::size_t s, std::size_t e) const {
    // The map counts its lines from 0.
    return fences_ != nullptr && fences_->protected_before(group_[s].number - 1, group_[e - 1].number - 1);
}

// Two marked lines suffice at any length; a single one only in a section of two lines or fewer.
// One marked line out of three gives 2 < 3 and is not enough. hand_ is filled only under
// keep_aligned, so the callers test that policy first.
bool LineGrouper::hand_aligned(std::size_t s, std::size_t e, std::size_t& wide) const {
    wide = 0;
    for (std::size_t k = s; k < e; ++k) wide += hand_[k] != 0 ? 1 : 0;
    return wide >= 2 || (wide > 0 && 2 * wide >= e - s);
}

// Works on columns that are computed but not yet assigned to any line, so the caller can still
// discard them. Some rules refuse at the first offending line, while repeated keys, small number
// rows and the largest gain are judged over the whole section at the end.
bool LineGrouper::section_allowed(std::size_t s, std::size_t e, std::size_t at) const {
    const SectionPolicy& p = style_.sections;
    const lexical::AnchorKind kind = group_[s].anchors.kind;
    const std::size_t anchors = group_[s].anchor_count;
    std::size_t repeats = 0;
    std::size_t small_rows = 0;
    std::size_t largest = 0;
    for (std::size_t k = s; k < e; ++k) {
        const layout::AnchoredLine line = anchored(group_[k]);
        std::size_t gain = 0;
        for (std::size_t j = 0; j < anchors; ++j) {
            // The gain of a line: its padding over the anchors' own gaps.
            const std::size_t w = widths_[cells_[k].first + j];
            // The min() keeps the unsigned subtraction from wrapping. A cell 5 wide under a column
            // of 9 gains 4, and a line counts with its largest gain over its anchors, not with
            // their sum.
            gain = std::max(gain, columns_[at + j] - std::min(columns_[at + j], w));
        }
        if (gain > p.max_gain) return false;
        largest = std::max(largest, gain);
        for (std::size_t j = 0; p.keep_gaps && j < anchors; ++j) {
            if (line.anchors[j] > 0 && written_gap(line, j) == 0) return false;
        }
        // A view without data is passed over; one with data but no length means the operator is
        // written tight, and padding would open a gap that was not there.
        const std::string_view op = layout::operator_gap(line, 1);
        if (p.keep_gaps && op.data() != nullptr && op.empty()) return false;
        repeats += repeats_key(line, kind) ? 1 : 0;
        small_rows += kind == lexical::AnchorKind::Row && small_number_row(line) ? 1 : 0;
        // A row with no callee holds several items of the enclosing bracket.
        if (!p.word_lists && kind == lexical::AnchorKind::Row && group_[k].anchors.callee.empty() &&
            word_list_row(line)) {
            return false;
        }
        const bool typed = kind == lexical::AnchorKind::Annotation ||
                           (kind == lexical::AnchorKind::Key && group_[k].head == lexical::StatementHead::Def);
        if (!p.unaligned_defaults && typed && has_default(line)) return false;
    }
    // Half is already too many: two repeats in four lines refuse the section. Small number rows,
    // by contrast, refuse it only when every line is one.
    if (!p.repeated_values && 2 * repeats >= e - s) return false;
    if (!p.digit_rows && small_rows == e - s) return false;
    return largest >= p.min_gain;
}

// Settles one section: leaves it as written, splits it around an overlong line, or appends its
// columns to columns_ and points its lines at them. Each refusal shrinks columns_ back to `at`, so
// only columns in use remain.
void LineGrouper::align_section(std::size_t s, std::size_t e) {
    const SectionPolicy& policy = style_.sections;
    if (e - s < std::max<std::size_t>(policy.min_lines, 2)) return;
    if (policy.keep_aligned) {
        std::size_t wide = 0;
        if (written_aligned(s, e, wide) || hand_aligned(s, e, wide)) {
            // Left as written. Protected again only where zorbel protected
            // it before: an author's padding is not claimed (taking zorbel's
            // protection off later takes zorbel's padding with it).
            if (!protected_before(s, e)) return;
            padded_lines_.clear();
            for (std::size_t k = s; k < e; ++k) {
                const layout::AnchoredLine line = anchored(group_[k]);
                bool wider = hand_[k] != 0;
                for (std::size_t j = 0; j < group_[s].anchor_count && !wider; ++j) {
                    wider = written_gap_at_least(line, j, layout::kAnchorGap + 1);
                }
                if (wider) padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
            }
            // Called for the protection it registers; the result does not matter because the lines
            // stay as written either way.
            may_write(s, e, padded_lines_.size());
            return;
        }
    }
    const std::size_t anchors = group_[s].anchor_count;
    const std::size_t at = columns_.size();
    columns_.resize(at + anchors, 0);
    for (std::size_t k = s; k < e; ++k) {
        for (std::size_t j = 0; j < anchors; ++j) {
            columns_[at + j] = std::max(columns_[at + j], widths_[cells_[k].first + j]);
        }
    }
    if (policy.keep_gaps) {
        // The widest line keeps the gap it has; the others line up with it.
        for (std::size_t j = 0; j < anchors; ++j) {
            // Held fixed while the column grows, so that every line of the greatest width is still
            // recognised and the largest of their gaps wins. Since kAnchorGap is added again
            // later, only the excess goes into the column: a cell 8 wide with a gap two beyond
            // kAnchorGap gives 10.
            const std::size_t widest = columns_[at + j];
            for (std::size_t k = s; k < e; ++k) {
                const std::size_t gap = written_gap(anchored(group_[k]), j);
                if (widths_[cells_[k].first + j] == widest && gap > layout::kAnchorGap) {
                    columns_[at + j] = std::max(columns_[at + j], widest + gap - layout::kAnchorGap);
                }
            }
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
        // A line that is too long already but gets no padding does not split the section. With a
        // limit of 88, aligned 40, unpadded 34 and tail 50, the line would reach 90 and is left
        // out.
        if (aligned + tail > style_.line_length && aligned > unpadded) {
            // The trial columns go first, so that each part computes its own from its own lines.
            // The recursion ends because line k belongs to neither part.
            columns_.resize(at);
            if (policy.whole_runs) return;
            align_section(s, k);
            align_section(k + 1, e);
            return;
        }
        if (aligned > unpadded) {
            ++padded;
            padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
        }
    }
    // may_write() stands last because it registers protection, which must not happen for a section
    // that another rule rejects.
    if (padded < policy.min_padded_lines || !section_allowed(s, e, at) || !may_write(s, e, padded)) {
        columns_.resize(at);
        return;
    }
    for (std::size_t k = s; k < e; ++k) {
        Cells& c = cells_[k];
        // An index rather than a pointer, since later sections may make columns_ reallocate. The
        // code width is renewed too, because align_comments() measures from the code as it will be
        // written.
        c.columns = at;
        c.code = widths_[c.first + anchors];
        for (std::size_t j = 0; j < anchors; ++j) c.code += columns_[at + j] + layout::kAnchorGap;
    }
}

// Runs after all anchors are settled, as it builds on cells_[k].code. Columns here leave out the
// indentation, which is the same for the whole block and is added only for the line-length test.
void LineGrouper::align_comments(std::size_t s, std::size_t e) {
    const SectionPolicy& policy = style_.sections;
    if (e - s < std::max<std::size_t>(policy.comment_min_lines, 2)) return;
    if (policy.keep_aligned) {
        // Comments already at one column, after code as written, stay there.
        bool kept_column = true;
        std::size_t wide = 0;
        std::size_t at = 0;
        for (std::size_t k = s; k < e && kept_column; ++k) {
            const layout::AnchoredLine line = anchored(group_[k]);
            const std::size_t gap = layout::written_comment_gap(line).size();
            const std::size_t column = cells_[k].code + gap;
            kept_column = cells_[k].columns == layout::kWritten && gap >= 1 &&
                          (k == s || column == at);
            at = column;
            wide += gap > layout::kCommentGap ? 1 : 0;
        }
        bool untouched = true;
        // Signs of alignment by hand count only while no line's code has been realigned; moving
        // the code shifts the comments and voids what was written.
        for (std::size_t k = s; k < e; ++k) untouched = untouched && cells_[k].columns == layout::kWritten;
        if (kept_column || (untouched && hand_aligned(s, e, wide))) {
            if (!protected_before(s, e)) return;
            padded_lines_.clear();
            for (std::size_t k = s; k < e; ++k) {
                if (layout::written_comment_gap(anchored(group_[k])).size() > layout::kCommentGap) {
                    padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
                }
            }
            may_write(s, e, padded_lines_.size());
            return;
        }
    }
    std::size_t column = 0;
    std::size_t widest = 0;
    for (std::size_t k = s; k < e; ++k) widest = std::max(widest, cells_[k].code);
    for (std::size_t k = s; k < e; ++k) {
        std::size_t gap = layout::kCommentGap;
        if (policy.keep_gaps) {
            const std::size_t written = layout::written_comment_gap(anchored(group_[k])).size();
            // A comment that stands right after its code stays there.
            if (written == 0 && cells_[k].columns == layout::kWritten) return;
            // The widest code keeps its own gap if it was not realigned, even one of a single
            // space, and the other comments line up with it.
            if (cells_[k].code == widest && cells_[k].columns == layout::kWritten) gap = written;
        }
        column = std::max(column, cells_[k].code + gap);
    }
    std::size_t largest = 0;
    for (std::size_t k = s; k < e; ++k) largest = std::max(largest, column - cells_[k].code);
    // `largest` includes the regular gap. With kCommentGap at 2, code widths of 20 and 14 give
    // column 22 and a largest distance of 8, which passes for a min_gain of up to 6.
    if (largest < layout::kCommentGap + policy.min_gain) return;
    std::size_t padded = 0;
    padded_lines_.clear();
    for (std::size_t k = s; k < e; ++k) {
        const Cells& c = cells_[k];
        const bool pads = column > c.code + layout::kCommentGap;
        if (pads && c.indent + column + c.comment > style_.line_length) {
            if (policy.whole_runs) return;
            // Line k falls in neither part, so its comment must be settled here before both sides
            // are aligned without it.
            leave_out_comment(k);
            align_comments(s, k);
            align_comments(k + 1, e);
            return;
        }
        if (pads) {
            ++padded;
            padded_lines_.push_back(static_cast<std::uint32_t>(group_[k].number - 1));
        }
        // `pads` guarantees that the subtraction cannot wrap. Unlike an overlong line, a gain
        // above the limit gives up the whole section instead of splitting it.
        if (pads && column - c.code - layout::kCommentGap > policy.max_gain) return;
    }
    if (padded > 0 && fences_ != nullptr &&
        !fences_->may_pad_comments(group_[s].number - 1, group_[e - 1].number - 1)) {
        return;
    }
    if (!may_write(s, e, padded)) return;
    for (std::size_t k = s; k < e; ++k) cells_[k].comment_at = column;
}

// Judges a run by its first line, which stands for the others in kind and depth, and then by what
// borders it. It is called only for runs whose kind is not None, so the last choice below can take
// Row for granted.
bool LineGrouper::run_allowed(std::size_t r, std::size_t end) const {
    using lexical::AnchorKind;
    const SectionPolicy& p = style_.sections;
    const Member& head = group_[r];
    const AnchorKind kind = head.anchors.kind;
    const bool parameter = head.head == lexical::StatementHead::Def && head.brackets.depth > 0;
    if (parameter) {
        if (!has_kind(p.kinds, AlignKind::Parameter)) return false;
    } else {
        const AlignKind k = kind == AnchorKind::Assign       ? AlignKind::Assign
                            : kind == AnchorKind::Annotation ? AlignKind::Annotation
                            : kind == AnchorKind::Key        ? AlignKind::Key
                                                             : AlignKind::Row;
        if (!has_kind(p.kinds, k)) return false;
    }
    const bool statement = head.brackets.depth == 0;
    if (!p.body_assignments && head.in_function &&
        (kind == AnchorKind::Assign || kind == AnchorKind::Annotation)) {
        return false;
    }
    if (!p.body_keys && head.in_function && kind == AnchorKind::Key && !parameter) return false;
    // A row at depth 0 is a statement of its own and counts as a call row, except when it begins
    // with `@`.
    if (!p.call_rows && kind == AnchorKind::Row && statement && !head.body.empty() &&
        head.body[0] != '@') {
        return false;
    }
    if (!p.call_rows && !statement && head.in_call && !parameter) return false;
    if (p.whole_runs) {
        // A run too short or next to a line of its own kind is refused whole. Such neighbours
        // arise where same_run() fails on item count or callee, at a boundary of kept protection,
        // or around a chained assignment.
        if (end - r < p.min_lines) return false;
        // A neighbour of the same kind that cannot join the run.
        if (r > 0 && group_[r - 1].anchors.kind == kind) return false;
        if (end < group_.size() && group_[end].anchors.kind == kind) return false;
        const bool entry = kind == AnchorKind::Row || kind == AnchorKind::Key;
        if (entry && !statement && r == 0 && block_after_row_) return false;
        if (entry && !statement && end == group_.size() && block_before_row_) return false;
        if (kind == AnchorKind::Assign && end == group_.size() && block_before_assign_) return false;
    }
    if (p.whole_brackets && !statement && (kind == AnchorKind::Row || kind == AnchorKind::Key)) {
        // Every line of the bracket's entries: from its first line to the
        // line that closes it.
        if (r > 0 || !head.opens_entries) return false;
        // The run must reach the block's end, and a line leaving the bracket must have closed the
        // block. Entries interrupted by a comment line fail on both sides: the upper part is not
        // closed by code, and the lower part does not open the entries.
        if (end < group_.size() || !block_closed_by_line_ || !block_ends_bracket_) return false;
    }
    return true;
}

// Measures every line as written, aligns anchors run by run, then comments, and only then writes.
// The alignment steps just record columns in cells_, so a refusal at any point leaves a line's
// text as it was.
void LineGrouper::close_sections() {
    const std::size_t n = group_.size();
    if (n == 1) {  // nothing to line up with
        out_.line(group_.front().text, {}, group_.front().ending);
        return;
    }
    const Widths w = style_.widths;
    cells_.assign(n, Cells{});
    hand_.assign(n, 0);
    chained_.assign(n, 0);
    widths_.clear();
    columns_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const layout::AnchoredLine line = anchored(group_[k]);
        Cells& c = cells_[k];
        c.indent = layout::text_width(w, group_[k].indent);
        c.comment = layout::text_width(w, layout::comment_text(line));
        c.code = layout::text_width(w, layout::written_code(line));
        c.first = widths_.size();
        chained_[k] = chained_assignment(line, group_[k].anchors.kind) ? 1 : 0;
        // A line with n anchors gets n + 1 widths, the last for what follows its final anchor. A
        // line without anchors gets none, so its `first` must not be used; the test for kind None
        // below sees to that.
        for (std::size_t j = 0; j <= line.anchor_count && line.anchor_count > 0; ++j) {
            widths_.push_back(layout::cell_width(w, line, j));
        }
        if (style_.sections.keep_aligned) {
            for (std::size_t i = 1; i < line.code_end && hand_[k] == 0; ++i) {
                const std::string_view a = line.tokens[i - 1];
                // Tokens are views into the same line, so the distance from the end of one to the
                // start of the next is the written gap.
                hand_[k] = line.tokens[i].data() - (a.data() + a.size()) >= 2 ? 1 : 0;
            }
            if (layout::written_comment_gap(line).size() > layout::kCommentGap) hand_[k] = 1;
        }
    }

    // Runs of one kind, split into sections at outlier keys.
    for (std::size_t r = 0; r < n;) {
        const Member& head = group_[r];
        std::size_t end = r + 1;
        const bool alone = style_.sections.chained_alone && chained_[r];
        while (!alone && end < n &&
               same_run(head.anchors, head.brackets, group_[end].anchors, group_[end].brackets) &&
               !kept_boundary(end) && !(style_.sections.chained_alone && chained_[end])) {
            ++end;
        }
        if (head.anchors.kind != lexical::AnchorKind::None && run_allowed(r, end)) {
            SectionSplitter split(small_key(head.anchors.kind));
            std::size_t s = r;
            bool split_up = false;
            for (std::size_t k = r; k < end; ++k) {
                // The splitter is asked first, so that it sees every key, including the one that
                // opens the section. Under whole_runs a split is only noted, and the entire run
                // then stays as written.
                if (split.starts_new(widths_[cells_[k].first]) && k > s) {
                    split_up = true;
                    if (!style_.sections.whole_runs) align_section(s, k);
                    s = k;
                }
            }
            if (!(split_up && style_.sections.whole_runs)) align_section(s, end);
        }
        r = end;
    }

    // Trailing comments: runs of lines that hold one, keyed by their code.
    const bool comments = has_kind(style_.sections.kinds, AlignKind::Comment);
    for (std::size_t r = 0; comments && r < n;) {
        if (!group_[r].anchors.has_comment) {
            ++r;
            continue;
        }
        std::size_t end = r;
        SectionSplitter split(kSmallKey);
        std::size_t s = r;
        bool split_up = false;
        // The run's first line is exempt from the boundary test: the boundary lies before it, and
        // without the exemption the run would be empty and the outer loop would not advance.
        for (; end < n && group_[end].anchors.has_comment && (end == r || !kept_boundary(end)); ++end) {
            if (split.starts_new(cells_[end].code) && end > s) {
                split_up = true;
                if (!style_.sections.whole_runs) align_comments(s, end);
                s = end;
            }
        }
        // A neighbour's comment that the block cannot hold: the run would be
        // half aligned.
        const bool cut = style_.sections.whole_runs &&
                         ((r == 0 && block_after_comment_) || (end == n && block_before_comment_));
        if (!(split_up && style_.sections.whole_runs) && !cut) align_comments(s, end);
        r = end;
    }

    for (std::size_t k = 0; k < n; ++k) {
        const Member& m = group_[k];
        const Cells& c = cells_[k];
        // A line with neither columns nor a comment position is written from its original text,
        // byte for byte. If either is set, it is rebuilt from its indentation and cells.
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
