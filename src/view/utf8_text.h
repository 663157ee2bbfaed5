#pragma once

#include <string>
#include <string_view>

namespace vh::view {

/// Text fit for a UTF-8 page: bytes that are not UTF-8, and control
/// characters, become U+FFFD.
std::string CleanUtf8(std::string_view bytes);

}  // namespace vh::view
