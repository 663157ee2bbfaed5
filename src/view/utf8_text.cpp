#include "view/utf8_text.h"

#include "platform/text/utf8.h"

namespace vh::view {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// The code point at bytes[i] (advancing i past it), or kReplacement for a
// byte that does not begin a well-formed character (advancing one byte).
char32_t NextCodePoint(std::string_view bytes, std::size_t& i) {
  const Utf8Char c = DecodeUtf8(bytes.substr(i));
  if (c.status != Utf8Status::kCharacter) {
    ++i;
    return kReplacement;
  }
  i += c.length;
  return c.code_point;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

std::string CleanUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const char32_t c = NextCodePoint(bytes, i);
    out += Utf8(IsControl(c) ? kReplacement : c);
  }
  return out;
}

}  // namespace vh::view
