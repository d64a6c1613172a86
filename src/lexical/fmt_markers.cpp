/*
 * Recognises suppression marks in comments and tracks which zorbel regions are open. Marker lines
 * are matched by comparing bytes, while trailing marks are looked for only in the last token of
 * the tokenized line, so that a `#` inside a string does not count. Cheap byte tests come first to
 * spare most lines the tokenizer. The region tracker depends on order: its marker and statement
 * calls must follow the order of the lines, because a region takes its indentation from the next
 * statement reported.
 */
#include "lexical/fmt_markers.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "lexical/char_class.hpp"
#include "lexical/tokenizer.hpp"

namespace zorbel::lexical {

namespace {

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

}  // namespace

bool holds_fmt_comment(std::string_view code) {
    constexpr std::string_view word = "fmt:";
    // The search resumes one byte after a failed match, so an ordinary `fmt:` does not hide a real
    // comment further on.
    for (std::size_t at = code.find(word); at != std::string_view::npos; at = code.find(word, at + 1)) {
        std::size_t before = at;
        while (before > 0 && (code[before - 1] == ' ' || code[before - 1] == '\t')) --before;
        if (before == 0 || code[before - 1] != '#') continue;
        const std::string_view rest = code.substr(skip_blanks(code, at + word.size()));
        // Only the start of the word is compared, so `# fmt: only` also answers true; the result
        // means "may hold", not "holds".
        if (rest.substr(0, 2) == "on" || rest.substr(0, 3) == "off" || rest.substr(0, 4) == "skip") {
            return true;
        }
    }
    return false;
}

FmtMarker fmt_marker(std::string_view line) {
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size() || line[i] != '#') return FmtMarker::None;
    i = skip_blanks(line, i + 1);
    std::string_view rest = line.substr(i);
    bool zorbel = false;
    if (rest.substr(0, 4) == "fmt:") {
        rest = rest.substr(skip_blanks(rest, 4));
    } else if (rest.substr(0, 7) == "zorbel:") {
        rest = rest.substr(skip_blanks(rest, 7));
        zorbel = true;
    } else {
        return FmtMarker::None;
    }
    while (!rest.empty() && is_space(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    // The whole remainder has to match: `# fmt: off` is a marker, `# fmt: off here` is not.
    if (rest == "off") return zorbel ? FmtMarker::ZorbelOff : FmtMarker::Off;
    if (rest == "on") return zorbel ? FmtMarker::ZorbelOn : FmtMarker::On;
    return FmtMarker::None;
}

void ZorbelOffRegions::marker(FmtMarker marker) {
    if (marker == FmtMarker::ZorbelOff) open_.push_back(kNotYet);
    // An `on` without an open region is ignored. The plain `fmt:` markers change nothing here.
    if (marker == FmtMarker::ZorbelOn && !open_.empty()) open_.pop_back();
}

void ZorbelOffRegions::statement(std::string_view line) {
    if (open_.empty()) return;
    std::size_t column = 0;
    for (const char c : line) {
        if (c == ' ') {
            ++column;
        } else if (c == '\t') {
            // A tab moves to the next multiple of 8: from column 3 to 8, from column 8 to 16.
            column = (column / 8 + 1) * 8;
        } else if (c == '\f') {
            column = 0;  // Python starts counting again after a form feed
        } else {
            break;
        }
    }
    std::vector<std::size_t> kept;
    kept.reserve(open_.size());
    // Each region is tested on its own. With regions at columns 4 and 8, a statement at column 4
    // closes the inner one and keeps the outer; one at column 0 closes both. Regions still waiting
    // for their first statement all take this column.
    for (const std::size_t indent : open_) {
        if (indent == kNotYet) {
            kept.push_back(column);
        } else if (indent <= column) {
            kept.push_back(indent);
        }
    }
    open_ = std::move(kept);
}

namespace {

// Whether `comment` (a comment token) ends in `#`, blanks, `word`, blanks
// and `skip`, trailing white space aside.
bool comment_ends_with_skip(std::string_view comment, std::string_view word) {
    // The comment is read backwards, so that other words may stand before the mark. `# noqa  #
    // fmt: skip` shrinks to `# noqa  #` and passes, while `# see fmt: skip` shrinks to `# see` and
    // fails the last test.
    while (!comment.empty() && is_space(static_cast<unsigned char>(comment.back()))) {
        comment.remove_suffix(1);
    }
    constexpr std::string_view skip = "skip";
    if (comment.size() < skip.size() ||
        comment.substr(comment.size() - skip.size()) != skip) {
        return false;
    }
    comment.remove_suffix(skip.size());
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) {
        comment.remove_suffix(1);
    }
    if (comment.size() < word.size() || comment.substr(comment.size() - word.size()) != word) {
        return false;
    }
    comment.remove_suffix(word.size());
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) {
        comment.remove_suffix(1);
    }
    return !comment.empty() && comment.back() == '#';
}

// The comment token that ends `body`, or an empty view.
std::string_view trailing_comment(std::string_view body) {
    if (body.find('#') == std::string_view::npos) return {};
    std::vector<std::string_view> tokens(body.size());
    const std::size_t count = tokenize_views(body, tokens.data());
    // A comment runs to the end of its line, so it can only be the last token.
    if (count == 0 || tokens[count - 1].front() != '#') return {};
    return tokens[count - 1];
}

bool ends_in_skip_word(std::string_view body) {
    // Most lines fail on their last byte; only those ending in `skip` are
    // tokenized, to find where the comment starts.
    return body.size() >= 10 && body.back() == 'p';
}

}  // namespace

bool ends_with_fmt_skip(std::string_view body) {
    if (!ends_in_skip_word(body)) return false;
    const std::string_view last = trailing_comment(body);
    return !last.empty() && comment_ends_with_skip(last, "fmt:");
}

bool ends_with_skip(std::string_view body) {
    if (!ends_in_skip_word(body)) return false;
    const std::string_view last = trailing_comment(body);
    return !last.empty() &&
           (comment_ends_with_skip(last, "fmt:") || comment_ends_with_skip(last, "zorbel:"));
}

std::string_view without_skip_mark(std::string_view line, std::string_view mark) {
    std::string_view body = line;
    while (!body.empty() && is_space(static_cast<unsigned char>(body.back()))) body.remove_suffix(1);
    // A body that is nothing but the mark is returned unchanged, which also guarantees that `code`
    // has a last byte to test below.
    if (body.size() <= mark.size() || body.substr(body.size() - mark.size()) != mark) return line;
    std::string_view code = body.substr(0, body.size() - mark.size());
    if (code.back() != ' ' && code.back() != '\t') return line;
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    // The mark must end a comment (not a string) that runs to the line's end.
    const std::string_view comment = trailing_comment(body.substr(skip_blanks(body, 0)));
    if (comment.empty() || comment.data() + comment.size() != body.data() + body.size()) return line;
    // With the mark `# fmt: skip`, `x = 1  # fmt: skip` gives `x = 1`. The view is empty when only
    // blanks stood before the mark.
    return code;
}

std::size_t trailing_comment_gap(std::string_view body) {
    const std::string_view last = trailing_comment(body);
    if (last.empty() || last.data() == body.data()) return 0;
    std::size_t gap = 0;
    // Steps back from the `#` through the bytes of `body`, which works because the token is a view
    // into it: `x = 1  # c` gives 2. The bound keeps c[-1] inside `body`.
    for (const char* c = last.data(); c > body.data() && (c[-1] == ' ' || c[-1] == '\t'); --c) ++gap;
    return gap;
}

}  // namespace zorbel::lexical
