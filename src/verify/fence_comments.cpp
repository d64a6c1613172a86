// zorbel's own comments (see fence_comments.hpp).
#include "fence_comments.hpp"

#include <string>

#include "zorbel/style.hpp"

namespace zorbel::verify {

namespace {

// Every comment zorbel writes: the fence lines of both spellings, the marker
// line after its own `# fmt: off` and the skip mark. The `# zorbel:
// off/on/skip` markers are the user's: zorbel never writes or removes them.
struct Spelling {
    std::string_view text;
    OwnComment kind;
};
constexpr Spelling kOwnComments[] = {
    {kModuleFenceOff, OwnComment::ModuleFence}, {kModuleFenceOn, OwnComment::ModuleFence},
    {kBlackFenceOff, OwnComment::BlackOff},     {kBlackFenceOn, OwnComment::BlackOn},
    {kFenceMarker, OwnComment::Marker},         {kSkipMark, OwnComment::SkipMark},
};

// What zorbel puts between a statement's own comment and the skip mark.
constexpr std::string_view kMarkSeparator = "  ";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

}  // namespace

OwnComment own_comment(std::string_view text) {
    for (const Spelling& own : kOwnComments) {
        if (text == own.text) return own.kind;
    }
    return OwnComment::None;
}

std::string_view without_own_mark(std::string_view text) {
    const std::size_t tail = kMarkSeparator.size() + kSkipMark.size();
    if (text.size() <= tail || text.substr(text.size() - kSkipMark.size()) != kSkipMark ||
        text.substr(text.size() - tail, kMarkSeparator.size()) != kMarkSeparator) {
        return text;
    }
    const std::string_view rest = text.substr(0, text.size() - tail);
    return is_blank(rest.back()) ? text : rest;
}

bool marker_follows(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    while (at < text.size() && is_blank(text[at])) ++at;
    if (text.substr(at, kFenceMarker.size()) != kFenceMarker) return false;
    at += kFenceMarker.size();
    while (at < text.size() && is_blank(text[at])) ++at;
    return at == text.size() || text[at] == '\r' || text[at] == '\n';
}

}  // namespace zorbel::verify
