#include "lexical/fmt_markers.hpp"

#include <cstddef>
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

FmtMarker fmt_marker(std::string_view line) {
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size() || line[i] != '#') return FmtMarker::None;
    i = skip_blanks(line, i + 1);
    std::string_view rest = line.substr(i);
    if (rest.substr(0, 4) != "fmt:") return FmtMarker::None;
    rest = rest.substr(skip_blanks(rest, 4));
    while (!rest.empty() && is_space(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    if (rest == "off") return FmtMarker::Off;
    if (rest == "on") return FmtMarker::On;
    return FmtMarker::None;
}

namespace {

// Whether `comment` (a comment token) ends in `#`, blanks, `fmt:`, blanks
// and `skip`, trailing white space aside.
bool comment_ends_with_fmt_skip(std::string_view comment) {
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
    constexpr std::string_view fmt = "fmt:";
    if (comment.size() < fmt.size() || comment.substr(comment.size() - fmt.size()) != fmt) {
        return false;
    }
    comment.remove_suffix(fmt.size());
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) {
        comment.remove_suffix(1);
    }
    return !comment.empty() && comment.back() == '#';
}

}  // namespace

bool ends_with_fmt_skip(std::string_view body) {
    // Most lines fail on their last byte; only those ending in `skip` are
    // tokenized, to find where the comment starts.
    if (body.size() < 10 || body.back() != 'p' || body.find('#') == std::string_view::npos) {
        return false;
    }
    std::vector<std::string_view> tokens(body.size());
    const std::size_t count = tokenize_views(body, tokens.data());
    if (count == 0) return false;
    const std::string_view last = tokens[count - 1];
    return last.front() == '#' && comment_ends_with_fmt_skip(last);
}

}  // namespace zorbel::lexical
