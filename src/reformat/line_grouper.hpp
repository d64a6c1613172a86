// The reformat driver's core: reads source lines one at a time, keeps the
// string state and `# fmt: off` regions across them, gathers runs of code
// lines with the same indentation, the same pattern and similar lengths
// into groups, and writes each group as soon as it is closed. Only the open
// group is held, as views into the caller's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "layout/block_emitter.hpp"
#include "layout/line_sink.hpp"
#include "layout/statement_fences.hpp"
#include "layout/anchor_cells.hpp"
#include "lexical/line_anchors.hpp"
#include "lexical/open_brackets.hpp"
#include "lexical/fmt_markers.hpp"
#include "lexical/string_state.hpp"
#include "lexical/token_buffer.hpp"
#include "zorbel/line_selection.hpp"
#include "zorbel/style.hpp"

namespace zorbel::reformat {

class LineGrouper {
public:
    // With `fences`, the lines given are those of its statement map, in
    // order: aligned blocks are written only where it allows and each padded
    // one is reported to it; it writes the fence lines afterwards. Without
    // `selection` every line may change and neither `# fmt: skip` nor `# zorbel: skip` is looked for
    // (the class's methods); with one, only what it selects.
    LineGrouper(layout::LineSink& out, const Style& style,
                layout::StatementFences* fences = nullptr,
                const LineSelection* selection = nullptr)
        : out_(out),
          style_(style),
          track_brackets_(style.grouping == Grouping::Sections),
          fences_(fences),
          selection_(selection) {}

    // The next input line, without its line feed, and the line ending that
    // followed it in the text (empty for the last line of a text without a
    // final line break, and for lines given without endings); every output
    // line that stands for it is written with that ending. Both must stay
    // alive and unchanged until finish() returns.
    void add(std::string_view line, std::string_view ending = {});
    // Writes the group still open. Call once, after the last line.
    void finish() { close_group(); }
    // Tells that no line to come holds a carriage return (the driver split
    // the text where Python ends lines, or the text has none), so that no
    // line is searched for one.
    void expect_no_carriage_returns() { carriage_returns_ = false; }

private:
    // A code line of the open group. A line is tokenized only when its
    // tokens are needed: to compare it with another line of the same
    // indentation and a similar length, or to write it. Its tokens are then
    // tokens_[first, first + count). Its joins are found once, when its
    // group is written, and are then
    // joins_[join_first, join_first + join_count) until the group is closed.
    struct Member {
        // A code line read from `line`: its indentation ends at `p`, and
        // `line_body` is the rest without trailing white space.
        Member(std::string_view line, std::string_view line_ending, std::size_t p,
               std::string_view line_body, std::size_t line_number,
               const lexical::BracketContext& at_start)
            : text(line),
              ending(line_ending),
              indent(line.substr(0, p)),
              body(line_body),
              // The indent is blank, so a line whose body is empty trims to nothing.
              length(line_body.empty() ? 0 : p + line_body.size()),
              number(line_number),
              brackets(at_start) {}

        std::string_view text;
        std::string_view ending;
        std::string_view indent;
        std::string_view body;  // the content without trailing white space
        std::size_t length = 0;  // of the text without trailing white space
        std::size_t first = 0;
        std::size_t count = 0;
        bool tokenized = false;
        bool joined = false;  // its joins are found
        bool spaced = false;  // its tokens split a Python token at white space
        std::size_t join_first = 0;
        std::size_t join_count = 0;
        std::size_t number = 0;  // 1-based line number
        lexical::BracketContext brackets;  // open where the line begins (sections only)
        // Under Grouping::Sections: its kind and anchors, the latter
        // anchors_[anchor_first, anchor_first + anchor_count).
        lexical::LineAnchors anchors;
        std::size_t anchor_first = 0;
        std::size_t anchor_count = 0;
        // The statement that holds the line, whether it lies in a function's
        // body, and whether the innermost bracket open where it begins is a
        // call's parenthesis.
        lexical::StatementHead head = lexical::StatementHead::Other;
        bool in_function = false;
        bool in_call = false;
        // The line before it with code on it begins outside the bracket in
        // which this line begins: it is the bracket's first line.
        bool opens_entries = false;
    };

    // Whether the selection leaves line `number` (or a group without a
    // selected line) as it is.
    bool kept(std::size_t number) const {
        return selection_ != nullptr && !selection_->selected(number);
    }
    void tokenize(Member& m);
    // Finds the joins of a tokenized line, once.
    void find_joins(Member& m);
    bool joins_group(Member& first, Member& m);
    // The line as the emitter reads it; its joins are joins_[join_first, ...).
    layout::BlockLine block_line(const Member& m) const;
    // Writes the open group, its first `members` lines, and drops them, their
    // tokens and every joins found; tokens from `keep` on and the lines after
    // `members` (a line read but not yet in the group) stay, moved to the front.
    void close_group(std::size_t keep, std::size_t members);
    void close_group(std::size_t keep) { close_group(keep, group_.size()); }
    void close_group() { close_group(tokens_.size()); }
    // Drops the first `members` lines of the group and the tokens before `keep`.
    void drop_closed(std::size_t keep, std::size_t members);

    // Grouping::Sections: the open group is a block of complete code lines
    // of one indentation; a line that cannot join it is written as it is.
    void add_to_block(Member& m);
    // Splits the block into runs and sections and writes it.
    void close_sections();
    // Aligns lines [s, e) of the block at their anchors (a section, before
    // the line-length rule splits it), recording each line's columns.
    void align_section(std::size_t s, std::size_t e);
    // Aligns the trailing comments of lines [s, e) of the block.
    void align_comments(std::size_t s, std::size_t e);
    // Whether a section on lines [s, e) of the block, padded or not, may be
    // written aligned; a padded one is reported to the fences, with the
    // lines that got padding (padded_lines_, as lines of the map).
    bool may_write(std::size_t s, std::size_t e, std::size_t padded);
    // Whether the run of lines [r, end) of one kind may be aligned at all
    // under the style's section policy.
    bool run_allowed(std::size_t r, std::size_t end) const;
    // Whether the section [s, e), with each line's columns_ from `at`, may
    // be aligned under the style's section policy.
    bool section_allowed(std::size_t s, std::size_t e, std::size_t at) const;
    // Whether the anchors of lines [s, e) already stand at one column each,
    // and how many of the lines have a gap wider than the anchor's own.
    bool written_aligned(std::size_t s, std::size_t e, std::size_t& wide) const;
    // Whether half the lines of [s, e) or more show alignment by hand (and
    // how many).
    // Whether zorbel protected lines [s, e) of the group before.
    bool protected_before(std::size_t s, std::size_t e) const;
    bool hand_aligned(std::size_t s, std::size_t e, std::size_t& wide) const;
    // Follows the scopes (function and class bodies) at a line of code at
    // depth 0 that begins with `word`.
    void enter_scope(const Member& m, std::string_view word);
    // Whether zorbel's kept protection begins or ends before line k of the block.
    bool kept_boundary(std::size_t k) const;
    // Line k of the block, left out of the comments aligned around it: the
    // gap before its comment goes back to two spaces where zorbel padded it
    // under its own protection.
    void leave_out_comment(std::size_t k);
    layout::AnchoredLine anchored(const Member& m) const;

    layout::LineSink& out_;
    const Style style_;
    const bool track_brackets_;
    layout::StatementFences* const fences_;
    const LineSelection* selection_;
    std::size_t line_number_ = 0;
    lexical::StringState strings_;
    lexical::OpenBrackets brackets_;
    bool carriage_returns_ = true;  // lines may hold a carriage return
    bool after_continuation_ = false;
    bool in_fmt_off_ = false;
    lexical::ZorbelOffRegions zorbel_off_;

    std::vector<Member> group_;
    std::vector<std::uint32_t> padded_lines_;  // of the section being aligned
    lexical::TokenBuffer tokens_;  // of the open group, then of the line being read
    std::vector<std::uint32_t> joins_;
    std::vector<layout::BlockLine> block_;
    layout::BlockScratch scratch_;

    // Grouping::Sections: the statement that holds lines inside brackets,
    // and the block's anchors, cell widths and chosen columns.
    lexical::StatementHead head_ = lexical::StatementHead::Other;
    // The scopes open at the current line: their indentation, and whether
    // each is a function's (or a class's) body.
    struct Scope {
        std::size_t indent;
        bool function;
    };
    std::vector<Scope> scopes_;
    bool in_function_ = false;
    // The last line that left brackets open ends with a call's parenthesis.
    bool call_open_ = false;
    // The line before this one is a row of a table that is not complete on
    // its own (it ends with a comma): `TABLE = [(1, 2),`.
    bool row_before_ = false;
    bool line_after_row_ = false;
    // The line before this one holds code and a trailing comment but is not
    // complete on its own (`(r'[0-9]+'  # digits`): its comment stands in the
    // same run of comments as the lines below it, which the block cannot
    // hold. The open block begins right after such a line, or is closed by
    // one.
    bool comment_before_ = false;
    bool line_after_comment_ = false;
    bool block_after_comment_ = false;
    bool block_before_comment_ = false;
    // The open block begins right after such a row, or is closed by a line
    // inside the same brackets with code on it (`(3, 4)]`).
    bool block_after_row_ = false;
    bool block_before_row_ = false;
    // The open block is closed by an assignment that spans lines
    // (`name = f(`): a neighbour its assignments cannot line up with.
    bool block_before_assign_ = false;
    // The depth at which the last line with code on it began; and, while a
    // line closes the open block, whether that line leaves the bracket in
    // which the block's last line begins (it begins outside it, or with its
    // closing bracket).
    std::size_t code_depth_ = 0;
    bool block_closed_by_line_ = false;
    bool block_ends_bracket_ = false;
    std::vector<std::uint32_t> anchors_;
    struct Cells {
        std::size_t first = 0;       // widths_[first, first + anchor_count + 1)
        std::size_t columns = layout::kWritten;  // columns_[columns, ...) when aligned
        std::size_t comment_at = layout::kWritten;
        std::size_t indent = 0;      // display width of the indentation
        std::size_t comment = 0;     // display width of the trailing comment
        std::size_t code = 0;        // display width of the code as it will be written
    };
    std::vector<Cells> cells_;
    // Per line of the block: it holds a gap wider than the style would
    // write (two spaces or more in its code, three or more before its
    // comment), a sign that its author aligned it.
    std::vector<char> hand_;
    // Per line of the block: an assignment with several targets.
    std::vector<char> chained_;
    std::vector<std::size_t> widths_;
    std::vector<std::size_t> columns_;
};

// The debug trace line of input line `number`, flushed.
void write_trace_line(std::size_t number, std::string_view text);

}  // namespace zorbel::reformat
