#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/display/cp437.h"

namespace vh::testing {

/// UTF-8 text (as tests write expected bulletin lines) in code page 437
/// bytes; ASCII bytes stay as they are. Throws for a character that code
/// page 437 does not have.
inline std::string Cp437(std::string_view utf8) {
  std::optional<std::string> bytes = display::Cp437FromUtf8(utf8);
  if (!bytes) {
    throw std::invalid_argument("no code page 437 byte for a character");
  }
  return *std::move(bytes);
}

}  // namespace vh::testing
