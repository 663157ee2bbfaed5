/*
 * Turns code page 437 bytes into text and HTML strings through tables built once per character
 * set, so writers look glyphs up instead of converting each cell.
 */
#include "view/glyph_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/display/cp437.h"
#include "platform/text/utf8.h"

namespace vh::view {
namespace {

GlyphTable MakeGlyphTable(Charset charset) {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = display::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (charset == Charset::kUtf8 || c < 0x80) {
      // In ASCII mode byte B3h ("│") becomes "?" as text but keeps its identity in HTML as
      // "&#x2502;".
      table.text[byte] = Utf8(c);
    } else {
      table.text[byte] = c == 0xA0 ? " " : "?";  // a no-break space is a blank to the eye
    }
    AppendHtmlEscaped(table.html[byte], c, charset);
  }
  return table;
}

}  // namespace

const GlyphTable& Glyphs(Charset charset) {
  // The first call builds both tables, whichever is asked for; the returned reference stays valid
  // until the program exits.
  static const GlyphTable utf8 = MakeGlyphTable(Charset::kUtf8);
  static const GlyphTable ascii = MakeGlyphTable(Charset::kAscii);
  return charset == Charset::kAscii ? ascii : utf8;
}

void AppendHtmlEscaped(std::string& out, char32_t c, Charset charset) {
  if (charset == Charset::kAscii && c >= 0x80) {
    char reference[16];
    // Even eight hex digits need just 13 bytes with the terminator, so the buffer cannot cut a
    // reference short.
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
    out += reference;
    return;
  }
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      out += Utf8(c);
      break;
  }
}

}  // namespace vh::view
