/*
 * Streams one HTML page into a byte sink: the constructor writes the head and opens the pre
 * element, TakeRow adds one line per row, and Finish closes the elements and commits the sink. The
 * calls must come in that order, with Finish last. The style classes made in the head are the ones
 * the spans of the rows name, so the two must change together.
 */
#include "view/html_writer.h"

#include <array>

#include "platform/text/utf8.h"
#include "view/glyph_text.h"
#include "view/utf8_text.h"

namespace vh::view {
namespace {

// The 16 VGA text colours.
constexpr std::array<const char*, 16> kVgaRgb = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string HtmlHead(std::string_view title, Charset charset) {
  std::string head =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  // Malformed bytes and control characters become U+FFFD here, so each decode in the loop yields a
  // whole character and the rest shrinks until it is empty.
  const std::string clean = CleanUtf8(title);
  for (std::string_view rest = clean; !rest.empty();) {
    const Utf8Char c = DecodeUtf8(rest);  // well formed: the title is clean
    AppendHtmlEscaped(head, c.code_point, charset);
    rest.remove_prefix(c.length);
  }
  head +=
      "</title>\n"
      "<style>\n"
      "html{background:#1c1c1c}\n"
      "body{margin:0;padding:16px}\n"
      "pre.bbs{display:inline-block;margin:0;padding:0;background:#000;color:#aaaaaa;"
      "font-family:\"DejaVu Sans Mono\",\"Noto Sans Mono\",\"Liberation Mono\",\"Cascadia Mono\","
      "Consolas,Menlo,monospace;font-size:16px;line-height:1.15}\n"
      "pre.bbs span{display:inline-block;height:1.15em;vertical-align:top}\n";
  for (int i = 0; i < 16; ++i) {
    head += ".f" + std::to_string(i) + "{color:" + kVgaRgb[i] + "}";
    // Backgrounds stop at 7 because TakeRow uses the top attribute bit for blinking, which leaves
    // three bits for the background.
    if (i < 8) {
      head += ".b" + std::to_string(i) + "{background:" + kVgaRgb[i] + "}";
    }
    head += '\n';
  }
  head +=
      ".k{animation:blink 1.07s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<pre class=\"bbs\">";
  return head;
}

}  // namespace

HtmlWriter::HtmlWriter(files::ByteSink& out, std::string_view title, Charset charset)
    : out_(out), charset_(charset) {
  out_.Write(HtmlHead(title, charset));
}

void HtmlWriter::TakeRow(const Row& row) {
  line_.clear();
  const GlyphTable& glyphs = Glyphs(charset_);
  for (int i = 0; i < kScreenCols;) {
    const std::uint8_t attr = row[i].attr;
    // Attribute 9Eh, for example, gives the classes f14, b1 and k: the low four bits are 14, the
    // next three are 1 and the top bit is set.
    line_ += "<span class=\"f" + std::to_string(attr & 0x0F) + " b" +
             std::to_string((attr >> 4) & 7) + ((attr & 0x80) != 0 ? " k\">" : "\">");
    // The first cell always matches the attribute just read from it, so i advances and no span is
    // empty.
    for (; i < kScreenCols && row[i].attr == attr; ++i) {
      line_ += glyphs.html[row[i].glyph];
    }
    line_ += "</span>";
  }
  line_ += '\n';
  out_.Write(line_);
}

void HtmlWriter::Finish() {
  out_.Write("</pre>\n</body>\n</html>\n");
  out_.Commit();
}

}  // namespace vh::view
