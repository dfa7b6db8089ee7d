#pragma once
// The one error every reader of the store gives for an object whose content does not hash to its id.

#include <string_view>

#include "karvo/error.hpp"

namespace karvo::detail {

// `Io` of kind "InvalidData" naming the id. Not logged here: it is made on pool threads too, whose
// records would land in whatever log set-up the thread happens to carry; the callers log it.
KarvoError damaged_object(std::string_view id);

// Whether `error` is one made by damaged_object.
bool is_damaged_object(const KarvoError& error);

}  // namespace karvo::detail
