// zorbel's own comments (see fence_comments.hpp).
#include "fence_comments.hpp"

#include "zorbel/style.hpp"

namespace zorbel::verify {

namespace {

// Every comment zorbel writes: the fence lines of both spellings (the grid
// style writes `# fmt: off` without the marker line), the marker line and
// the skip mark. The `# zorbel: off/on/skip` markers are the user's: zorbel
// never writes or removes them.
constexpr std::string_view kOwnComments[] = {
    kModuleFenceOff, kModuleFenceOn, kBlackFenceOff, kBlackFenceOn, kFenceMarker, kSkipMark,
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

}  // namespace

bool is_own_comment(std::string_view text) {
    for (std::string_view own : kOwnComments) {
        if (text == own) return true;
    }
    return false;
}

std::string_view without_own_mark(std::string_view text) {
    if (text.size() <= kSkipMark.size() || text.substr(text.size() - kSkipMark.size()) != kSkipMark) {
        return text;
    }
    std::string_view rest = text.substr(0, text.size() - kSkipMark.size());
    if (rest.empty() || !is_blank(rest.back())) return text;
    while (!rest.empty() && is_blank(rest.back())) rest.remove_suffix(1);
    return rest.empty() ? text : rest;
}

}  // namespace zorbel::verify
