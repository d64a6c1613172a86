/*
 * Answers yes-or-no and width questions about one anchored line, working on its token views alone.
 * The functions share no state and can be called in any order. The row tests walk token indices up
 * to `code_end`, with `anchors` marking where cells begin. The two measuring functions instead
 * subtract token data pointers, so the tokens must be views into the line's own text.
 */
#include "reformat/table_rules.hpp"

#include "layout/display_width.hpp"
#include "lexical/char_class.hpp"

namespace zorbel::reformat {

namespace {

bool is_name(std::string_view t) {
    return !t.empty() && lexical::is_name_start(static_cast<unsigned char>(t[0]));
}

bool is_opening(std::string_view t) { return t == "(" || t == "[" || t == "{"; }
bool is_closing(std::string_view t) { return t == ")" || t == "]" || t == "}"; }

// The content of a plain string literal token (`"name"`, `'name'`), or the
// token itself when it is a name; empty otherwise.
std::string_view key_name(std::string_view t) {
    if (is_name(t)) return t;
    // At least three characters means `""` gives no key, so an empty key can never match an empty
    // value.
    if (t.size() >= 3 && (t[0] == '"' || t[0] == '\'') && t.back() == t[0]) {
        return t.substr(1, t.size() - 2);
    }
    return {};
}

// The last part of a name or dotted name spanning tokens [from, to), empty
// when the tokens are something else.
std::string_view dotted_tail(const std::string_view* t, std::size_t from, std::size_t to) {
    if (from >= to) return {};
    for (std::size_t i = from; i < to; ++i) {
        // Names stand at even offsets and dots at odd ones: `self.x` passes as name, dot, name.
        const bool want_name = (i - from) % 2 == 0;
        if (want_name ? !is_name(t[i]) : t[i] != ".") return {};
    }
    // An even count ends in a dot, as in `self.`, and has no last name.
    return (to - from) % 2 == 1 ? t[to - 1] : std::string_view{};
}

}  // namespace

bool repeats_key(const layout::AnchoredLine& line, lexical::AnchorKind kind) {
    if (line.anchor_count != 1) return false;
    const std::string_view* t = line.tokens;
    std::size_t end = line.code_end;
    // Drops the item's trailing comma, which would otherwise break the name and dot pattern of the
    // value.
    if (end > 0 && t[end - 1] == ",") --end;
    const std::size_t anchor = line.anchors[0];
    if (kind == lexical::AnchorKind::Assign) {
        // The target is read from the token before the anchor, so an anchor at 0 has to be turned
        // away first.
        if (line.operator_end == 0 || anchor == 0) return false;
        const std::string_view target = t[anchor - 1];
        // For `self.x = x` the anchor is 3 and `operator_end` 4: the target is token 2, `x`, and
        // the value is token 4, also `x`.
        const std::string_view value = dotted_tail(t, line.operator_end, end);
        return is_name(target) && !value.empty() && value == target;
    }
    if (kind == lexical::AnchorKind::Key) {
        // `key :` before the anchor: one token and the colon.
        if (anchor != 2) return false;
        const std::string_view key = key_name(t[0]);
        const std::string_view value = dotted_tail(t, anchor, end);
        return !key.empty() && value == key;
    }
    return false;
}

bool small_number_row(const layout::AnchoredLine& line) {
    bool number = false;
    for (std::size_t i = 0; i < line.code_end; ++i) {
        const std::string_view t = line.tokens[i];
        if (is_opening(t) || is_closing(t) || t == "," || t == "-" || t == "+") continue;
        if (t.size() > 2 || !lexical::is_digit(static_cast<unsigned char>(t[0]))) return false;
        number = true;
    }
    // False for a row of brackets and commas alone, such as `(),`.
    return number;
}

bool word_list_row(const layout::AnchoredLine& line) {
    std::size_t end = line.code_end;
    if (end > 0 && line.tokens[end - 1] == ",") --end;
    // Each cell is one token: the one before each anchor's comma, and the
    // last one before the end.
    for (std::size_t j = 0; j <= line.anchor_count; ++j) {
        // There is one more cell than anchors. For `'A', 'B',` with its anchor at token 2, `end`
        // is 3 and the cells are tokens [0, 1) and [2, 3).
        const std::size_t from = j == 0 ? 0 : line.anchors[j - 1];
        const std::size_t to = j < line.anchor_count ? line.anchors[j] - 1 : end;
        if (to != from + 1) return false;
        const std::string_view t = line.tokens[from];
        const bool string = !t.empty() && (t.back() == '"' || t.back() == '\'');
        if (!is_name(t) && !string) return false;
    }
    return true;
}

bool has_default(const layout::AnchoredLine& line) {
    if (line.anchor_count == 0) return false;
    int depth = 0;
    for (std::size_t i = line.anchors[0]; i < line.code_end; ++i) {
        const std::string_view t = line.tokens[i];
        if (is_opening(t)) ++depth;
        if (is_closing(t)) --depth;
        // Only an `=` outside brackets opened since the first anchor counts, so the one in
        // `Field(a=1)` does not.
        if (depth == 0 && t == "=") return true;
    }
    return false;
}

bool chained_assignment(const layout::AnchoredLine& line, lexical::AnchorKind kind) {
    if (kind != lexical::AnchorKind::Assign || line.operator_end == 0) return false;
    int depth = 0;
    for (std::size_t i = line.operator_end; i < line.code_end; ++i) {
        const std::string_view t = line.tokens[i];
        if (is_opening(t)) ++depth;
        if (is_closing(t)) --depth;
        // After `lambda`, an `=` at depth 0 may be a parameter's default, as in `f = lambda x=1:
        // x`. In `a = b = lambda: 0` the second `=` comes first and has already returned true.
        if (t == "lambda") return false;
        if (depth == 0 && t == "=" && line.tokens[i - 1] != ":") return true;
    }
    return false;
}

std::size_t written_column(Widths widths, const layout::AnchoredLine& line, std::size_t j) {
    const std::string_view t = line.tokens[line.anchors[j]];
    return layout::text_width(
        widths, line.body.substr(0, static_cast<std::size_t>(t.data() - line.body.data())));
}

std::size_t written_gap(const layout::AnchoredLine& line, std::size_t j) {
    const std::size_t a = line.anchors[j];
    if (a == 0) return 0;
    const std::string_view before = line.tokens[a - 1];
    const char* end = before.data() + before.size();
    // Counts bytes, so a tab adds one here, whereas `written_column` goes through `text_width`.
    return static_cast<std::size_t>(line.tokens[a].data() - end);
}

bool written_gap_at_least(const layout::AnchoredLine& line, std::size_t j, std::size_t min_gap) {
    // An anchor at token 0 has no gap before it, and fails even when `min_gap` is 0.
    return line.anchors[j] != 0 && written_gap(line, j) >= min_gap;
}

}  // namespace zorbel::reformat
