/*
 * Gives each CP437 byte its ready-made text and HTML form, in one table per character set.
 */
#include "view/glyph_text.h"

#include <cstdint>

#include "platform/display/cp437.h"
#include "platform/text/html_text.h"
#include "platform/text/utf8.h"

namespace vh::view {
namespace {

GlyphTable MakeGlyphTable(Charset charset) {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = display::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (charset == Charset::kUtf8 || c < 0x80) {
      table.text[byte] = Utf8(c);
    } else {
      table.text[byte] = c == 0xA0 ? " " : "?";  // a no-break space is a blank to the eye
    }
    AppendHtmlCharacter(table.html[byte], c, charset == Charset::kAscii);
  }
  return table;
}

}  // namespace

const GlyphTable& Glyphs(Charset charset) {
  // The first call builds both tables, whichever set it asks for. They live until the program
  // ends, so a caller may keep the reference.
  static const GlyphTable utf8 = MakeGlyphTable(Charset::kUtf8);
  static const GlyphTable ascii = MakeGlyphTable(Charset::kAscii);
  return charset == Charset::kAscii ? ascii : utf8;
}

}  // namespace vh::view
