#pragma once
// The rules a new repository starts with. Kept here until the ignore-rules module owns this text;
// then this header should simply refer to it.

#include <string_view>

namespace karvo::repository_detail {

inline constexpr std::string_view kDefaultIgnoreText =
    ".karvo\r\n.tembrivol\r\n.DS_Store\r\n~$*\r\n*.dwl\r\n*.dwl2\r\n*.bak\r\n*.log";
static_assert(kDefaultIgnoreText.size() == 63);

}  // namespace karvo::repository_detail
