// zorbel's own comments (see fence_comments.hpp).
#include "fence_comments.hpp"

#include "zorbel/style.hpp"

namespace zorbel::verify {

namespace {

// Every comment zorbel writes: the fence lines of both spellings (the grid
// style writes `# fmt: off` without the marker line) and its own markers.
constexpr std::string_view kOwnComments[] = {
    kModuleFenceOff, kModuleFenceOn, kBlackFenceOff, kBlackFenceOn, kFenceMarker,
    "# zorbel: off", "# zorbel: on",  "# zorbel: skip",
};

}  // namespace

bool is_own_comment(std::string_view text) {
    for (std::string_view own : kOwnComments) {
        if (text == own) return true;
    }
    return false;
}

}  // namespace zorbel::verify
