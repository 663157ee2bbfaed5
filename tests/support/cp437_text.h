#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/display/cell_screen.h"

namespace vh::testing {

/// UTF-8 text (as tests write expected bulletin lines) in code page 437
/// bytes; ASCII bytes stay as they are. Throws for a character that code
/// page 437 does not have.
inline std::string Cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {  // ASCII, control bytes included, stays as it is
      out += utf8[i++];
      continue;
    }
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    const int byte = display::UnicodeToCp437(code);
    if (byte < 0) {
      throw std::invalid_argument("no code page 437 byte for a character");
    }
    out += static_cast<char>(byte);
    i += length;
  }
  return out;
}

}  // namespace vh::testing
