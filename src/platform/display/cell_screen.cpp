/*
 * Turns the cell grid into strings, row by row from column 1, without changing the screen. Glyphs
 * come out either as raw bytes or converted through Unicode to UTF-8, and attributes as
 * hexadecimal digits.
 */
#include "platform/display/cell_screen.h"

#include "platform/display/cp437.h"
#include "platform/text/utf8.h"

namespace vh::display {

std::string CellScreen::RowBytes(int row) const {
  std::string bytes;
  bytes.reserve(kCols);
  for (int col = 1; col <= kCols; ++col) {
    bytes += static_cast<char>(At(row, col).glyph);
  }
  return bytes;
}

std::string CellScreen::TextRow(int row) const {
  std::string text;
  for (int col = 1; col <= kCols; ++col) {
    // A glyph outside ASCII takes several bytes in UTF-8, so the row can be longer than 80 bytes.
    text += Utf8(Cp437ToUnicode(At(row, col).glyph));
  }
  return text;
}

std::string CellScreen::TextSnapshot() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += TextRow(row);
    text += '\n';
  }
  return text;
}

std::string CellScreen::AttrSnapshot(int top, int bottom) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Rows off the screen are skipped, and a top below bottom gives an empty string.
  for (int row = top < 1 ? 1 : top; row <= bottom && row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const std::uint8_t attr = At(row, col).attr;
      text += kHex[attr >> 4];
      text += kHex[attr & 15];
    }
    text += '\n';
  }
  return text;
}

}  // namespace vh::display
