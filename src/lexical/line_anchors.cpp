#include "lexical/line_anchors.hpp"

#include "lexical/char_class.hpp"
#include "lexical/token_class.hpp"

namespace zorbel::lexical {

namespace {

using Level = std::vector<std::int32_t>;

bool is_opening(std::string_view t) { return t == "(" || t == "[" || t == "{"; }
bool is_closing(std::string_view t) { return t == ")" || t == "]" || t == "}"; }
bool is_comment(std::string_view t) { return !t.empty() && t[0] == '#'; }

bool touching(std::string_view a, std::string_view b) { return a.data() + a.size() == b.data(); }

// `__name__`: a name that begins and ends with two underscores.
bool is_dunder(std::string_view t) {
    return t.size() > 4 && t.substr(0, 2) == "__" && t.substr(t.size() - 2) == "__";
}

bool is_name(std::string_view t) {
    return !t.empty() && is_name_start(static_cast<unsigned char>(t[0])) && !is_keyword(t);
}

// Single-token augmented assignments (`+=`); `**=`, `//=`, `>>=`, `<<=` and
// `@=` are two touching tokens.
bool is_augmented(std::string_view t) {
    if (t.size() != 2 || t[1] != '=') return false;
    switch (t[0]) {
        case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^':
            return true;
        default:
            return false;
    }
}

bool is_split_operator(std::string_view t) {
    return t == "**" || t == "//" || t == ">>" || t == "<<" || t == "@";
}

// Where the assignment operator at token i begins, or n when token i is
// no assignment operator.
std::size_t assignment_at(const std::string_view* t, std::size_t i, std::size_t n) {
    if (is_augmented(t[i])) return i;
    if (t[i] != "=") return n;
    if (i > 0 && touching(t[i - 1], t[i])) {
        if (is_split_operator(t[i - 1])) return i - 1;
        if (t[i - 1] == ":") return n;  // `:=`
    }
    return i;
}

// A token that makes the commas of its level something other than item
// separators (a comprehension's, a lambda's parameters).
bool breaks_items(std::string_view t) { return t == "for" || t == "async" || t == "lambda"; }

bool is_comprehension_word(std::string_view t) { return t == "for" || t == "async"; }

// The commas at `level` in tokens (from, to) that separate items (not one
// just before `to`); their next tokens are appended to `anchors`. Returns
// false when a token at that level reads the commas otherwise.
bool item_commas(const std::string_view* t, const Level& level, std::size_t from,
                 std::size_t to, std::int32_t at, std::vector<std::uint32_t>& anchors) {
    const std::size_t mark = anchors.size();
    for (std::size_t i = from + 1; i < to; ++i) {
        if (level[i] != at) continue;
        if (breaks_items(t[i])) {
            anchors.resize(mark);
            return false;
        }
        if (t[i] == "," && i + 1 < to) anchors.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return true;
}

// A row made of one bracketed group that begins at token `start` (after an
// optional dotted name) and whose closing bracket is the last code token or
// is followed only by a comma.
bool bracketed_row(const std::string_view* t, const Level& level, std::size_t start,
                   std::size_t code_end, LineAnchors& r, std::vector<std::uint32_t>& anchors) {
    std::size_t k = start;
    if (k < code_end && is_name(t[k])) {
        ++k;
        while (k + 1 < code_end && t[k] == "." && is_name(t[k + 1])) k += 2;
    }
    if (k >= code_end || !is_opening(t[k])) return false;
    const std::int32_t at = level[k];
    std::size_t e = k + 1;
    while (e < code_end && level[e] != at) ++e;
    const bool at_end = e + 1 == code_end || (e + 2 == code_end && t[e + 1] == ",");
    if (e >= code_end || !at_end) return false;
    const std::size_t mark = anchors.size();
    if (!item_commas(t, level, k, e, at + 1, anchors) || anchors.size() == mark) return false;
    r.kind = AnchorKind::Row;
    r.items = static_cast<std::uint32_t>(anchors.size() - mark + 1);
    r.callee = std::string_view(t[0].data(),
                                static_cast<std::size_t>(t[k].data() + t[k].size() - t[0].data()));
    return true;
}

void statement_anchors(const std::string_view* t, const Level& level, std::size_t code_end,
                       LineAnchors& r, std::vector<std::uint32_t>& anchors) {
    if (t[0] == "@") {  // a decorator
        bracketed_row(t, level, 1, code_end, r, anchors);
        return;
    }
    // A compound statement's header, or a simple statement led by a keyword.
    if (!is_name(t[0]) || t[code_end - 1] == ":") return;
    bool comma = false;
    for (std::size_t i = 0; i < code_end; ++i) {
        if (level[i] != 0) continue;
        const std::string_view tok = t[i];
        if (tok == ";" || tok == "lambda") return;
        if (tok == ",") {
            comma = true;
        } else if (tok == ":" && !(i + 1 < code_end && t[i + 1] == "=" && touching(tok, t[i + 1]))) {
            if (comma || i + 1 >= code_end) return;
            for (std::size_t j = i + 1; j < code_end; ++j) {
                if (level[j] == 0 && t[j] == ";") return;
            }
            r.kind = AnchorKind::Annotation;
            anchors.push_back(static_cast<std::uint32_t>(i + 1));
            return;
        } else if (const std::size_t a = assignment_at(t, i, code_end); a < code_end) {
            if (comma || a == 0) return;
            for (std::size_t j = i + 1; j < code_end; ++j) {
                if (level[j] == 0 && t[j] == ";") return;
            }
            r.kind = AnchorKind::Assign;
            anchors.push_back(static_cast<std::uint32_t>(a));
            r.operator_end = static_cast<std::uint32_t>(i + 1);
            return;
        }
    }
    if (!comma) bracketed_row(t, level, 0, code_end, r, anchors);
}

void entry_anchors(const std::string_view* t, const Level& level, std::size_t code_end,
                   bool keyed, LineAnchors& r, std::vector<std::uint32_t>& anchors) {
    bool lambda = false;
    for (std::size_t i = 0; i < code_end; ++i) {
        if (level[i] != 0) continue;
        if (is_comprehension_word(t[i])) return;
        lambda = lambda || t[i] == "lambda";
    }
    // Two or more items: each is a cell.
    const std::size_t mark = anchors.size();
    if (!lambda) item_commas(t, level, static_cast<std::size_t>(-1), code_end, 0, anchors);
    if (anchors.size() > mark) {
        r.kind = AnchorKind::Row;
        r.items = static_cast<std::uint32_t>(anchors.size() - mark + 1);
        return;
    }
    if (keyed) {
        for (std::size_t i = 1; i + 1 < code_end; ++i) {
            if (level[i] != 0) continue;
            if (t[i] == "lambda") break;
            if (t[i] == ":" && t[i + 1] != "," && !(t[i + 1] == "=" && touching(t[i], t[i + 1]))) {
                r.kind = AnchorKind::Key;
                anchors.push_back(static_cast<std::uint32_t>(i + 1));
                return;
            }
        }
    }
    bracketed_row(t, level, 0, code_end, r, anchors);
}

}  // namespace

std::string_view leading_word(std::string_view body) {
    if (body.empty() || !is_name_start(static_cast<unsigned char>(body[0]))) return {};
    std::size_t k = 1;
    while (k < body.size() && is_name_char(static_cast<unsigned char>(body[k]))) ++k;
    return body.substr(0, k);
}

StatementHead statement_head(std::string_view first) {
    if (first == "def" || first == "async") return StatementHead::Def;
    if (first == "import" || first == "from") return StatementHead::Import;
    return StatementHead::Other;
}

LineAnchors find_anchors(const std::string_view* t, std::size_t n, const BracketContext& at_start,
                         StatementHead head, bool module_level, std::vector<std::uint32_t>& anchors) {
    LineAnchors r;
    std::size_t code_end = n;
    if (n > 0 && is_comment(t[n - 1])) --code_end;
    r.code_end = static_cast<std::uint32_t>(code_end);
    r.has_comment = code_end > 0 && code_end < n;
    if (code_end == 0) return r;

    // The level of each token: the brackets open around it on this line (a
    // bracket itself stands at the level outside it).
    thread_local Level level;
    level.resize(code_end);
    std::int32_t d = 0;
    for (std::size_t i = 0; i < code_end; ++i) {
        if (is_opening(t[i])) {
            level[i] = d++;
        } else if (is_closing(t[i])) {
            level[i] = --d;
            if (d < 0) r.complete = false;
        } else {
            level[i] = d;
        }
    }
    if (d != 0) r.complete = false;
    if (!r.complete) return r;

    if (at_start.depth == 0) {
        if (!(module_level && is_dunder(t[0]))) statement_anchors(t, level, code_end, r, anchors);
    } else if (head != StatementHead::Import) {
        const char inner = at_start.kept > 0 ? at_start.innermost[0] : '?';
        const bool keyed = inner == '{' || (inner == '(' && at_start.depth == 1 && head == StatementHead::Def);
        entry_anchors(t, level, code_end, keyed, r, anchors);
    }
    return r;
}

}  // namespace zorbel::lexical
