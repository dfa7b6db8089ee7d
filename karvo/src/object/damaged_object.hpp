#pragma once
// The one error every reader of the store gives for an object whose content does not hash to its id.

#include <string_view>

#include "karvo/error.hpp"

namespace karvo::detail {

// `Io` of kind "InvalidData" naming the id; logged, since it means the store itself is damaged.
KarvoError damaged_object(std::string_view id);

// Whether `error` is one made by damaged_object.
bool is_damaged_object(const KarvoError& error);

}  // namespace karvo::detail
