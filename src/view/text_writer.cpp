/*
 * Turns each screen row into one line of text, built in a reused buffer and handed to the sink in
 * one write.
 */
#include "view/text_writer.h"

#include "view/glyph_text.h"
#include "view/sgr.h"

namespace vh::view {

void TextWriter::TakeRow(const Row& row) {
  line_.clear();
  const bool coloured = colours_ == TextColours::kSgr;
  int count = kScreenCols;
  while (count > 0 &&
         IsBlankCell(coloured ? row[count - 1] : display::Cell{row[count - 1].glyph, 0})) {
    --count;
  }
  const GlyphTable& glyphs = Glyphs(charset_);
  std::uint8_t attr = kDefaultAttr;  // each row starts in the terminal's own colours
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    if (coloured && row[i].attr != attr) {
      attr = row[i].attr;
      line_ += SgrOf(attr, BrightForeground::kColour);
      changed = true;
    }
    line_ += glyphs.text[row[i].glyph];
  }
  // Going back to kDefaultAttr also writes explicit colours, not the terminal's own, so `changed`
  // decides here and not `attr`.
  if (changed) {
    line_ += "\x1b[0m";
  }
  line_ += '\n';
  out_.Write(line_);
}

}  // namespace vh::view
