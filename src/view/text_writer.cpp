/*
 * Writes each row as one line of text, cut after its last glyph that is not blank.
 */
#include "view/text_writer.h"

#include "view/glyph_text.h"

namespace vh::view {

void TextWriter::TakeRow(const Row& row) {
  line_.clear();
  int count = kScreenCols;
  // Attribute 0 replaces the cell's own, so colours play no part in the test.
  while (count > 0 && IsBlankCell(display::Cell{row[count - 1].glyph, 0})) {
    --count;
  }
  const GlyphTable& glyphs = Glyphs(charset_);
  for (int i = 0; i < count; ++i) {
    line_ += glyphs.text[row[i].glyph];
  }
  line_ += '\n';
  out_.Write(line_);
}

}  // namespace vh::view
