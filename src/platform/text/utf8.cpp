/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. The decoder
 * classifies the lead byte, gathers six bits from each continuation byte and only then checks the
 * finished value. The encoder does no validity check and picks one to four bytes by the size of
 * the value.
 */
#include "platform/text/utf8.h"

namespace vh {

Utf8Char DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    return {Utf8Status::kCharacter, lead, 1};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  // C0h and C1h are left out because they could begin nothing but overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return {Utf8Status::kMalformed, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      return {Utf8Status::kTruncated, 0, i};
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) {
      return {Utf8Status::kMalformed, 0, i};
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // The smallest value that needs this length: E0h 80h 80h decodes to 0, below 800h, and is
  // refused as overlong.
  const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code_point < lowest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {Utf8Status::kMalformed, 0, length};
  }
  return {Utf8Status::kCharacter, code_point, length};
}

std::string Utf8(char32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // For example 20ACh becomes E2h 82h ACh: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

}  // namespace vh
