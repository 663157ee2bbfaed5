#pragma once

#include <string>
#include <string_view>

namespace vh::view {

/// Text as code page 437 bytes: UTF-8 characters the code page has become
/// their byte, others (and bytes that are not UTF-8) "?"; control
/// characters become "?" too.
std::string Utf8ToCp437(std::string_view utf8);
/// Text fit for a UTF-8 page: bytes that are not UTF-8, and control
/// characters, become U+FFFD.
std::string CleanUtf8(std::string_view bytes);

}  // namespace vh::view
