// The formatter-suppression comments that fence an aligned block.
#pragma once

#include <string_view>

namespace zorbel::layout {

inline constexpr std::string_view kFenceOff = "#             fmt: off";
inline constexpr std::string_view kFenceOn = "#             fmt: on";

}  // namespace zorbel::layout
