// zorbel's own comments (see fence_comments.hpp).
#include "fence_comments.hpp"

#include "zorbel/style.hpp"

namespace zorbel::verify {

namespace {

struct OwnComment {
    std::string_view text;
    Fence fence;
};

// Every comment zorbel writes. `# fmt: off` alone is anyone's spelling; as a
// fence of zorbel's it is followed by the marker line.
constexpr OwnComment kOwnComments[] = {
    {kModuleFenceOff, Fence::Yes},
    {kModuleFenceOn, Fence::Yes},
    {kBlackFenceOff, Fence::NeedsMarkNext},
    {kBlackFenceOn, Fence::Yes},
    {kFenceMarker, Fence::Yes},
    {"# zorbel: off", Fence::Yes},
    {"# zorbel: on", Fence::Yes},
    {"# zorbel: skip", Fence::Yes},
};

}  // namespace

Fence fence_comment(std::string_view text) {
    for (const OwnComment& own : kOwnComments) {
        if (text == own.text) return own.fence;
    }
    return Fence::No;
}

bool is_fence_marker(std::string_view text) { return text == kFenceMarker; }

}  // namespace zorbel::verify
