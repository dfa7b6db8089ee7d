#pragma once
// Who the application is: names that its folders, windows and registrations are made from.

#include <string_view>

namespace tembrivol {

inline constexpr std::string_view kProductName = "Tembrivol Lite";
inline constexpr std::string_view kVersion = "1.0.67";
inline constexpr std::string_view kIdentifier = "com.quavelt.tembrivol-lite";

}  // namespace tembrivol
