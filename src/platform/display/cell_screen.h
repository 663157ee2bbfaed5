#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vh::display {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

/// One character cell: a code page 437 glyph byte and an attribute byte
/// (background * 16 + foreground, 128 adds blinking).
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

/// The hardware text cursor.
struct Cursor {
  int row = 1;  // 1..25
  int col = 1;  // 1..80
  bool visible = true;
  int start_line = 11;  // scan lines of its shape; a start line of 1 draws a tall block
  int end_line = 12;
  bool operator==(const Cursor&) const = default;
};

/// The cell screen: the 80 x 25 cells, a CP437 glyph and an attribute byte
/// each, and the cursor, that both programs' screens are drawn into.
/// Everything that draws writes here; a back end shows it. Rows and columns
/// are 1-based.
class CellScreen {
 public:
  /// The cell at (row, col); both must be on the screen.
  Cell& At(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  static bool OnScreen(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }

  Cursor& cursor() { return cursor_; }
  const Cursor& cursor() const { return cursor_; }

  /// Set whenever a cell or the cursor changes; a back end clears it once it
  /// has shown the screen.
  bool dirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  void ClearDirty() { dirty_ = false; }

  /// The glyph bytes of row `row` (80 bytes).
  std::string RowBytes(int row) const;
  /// Row `row` as UTF-8 text: its 80 glyphs, trailing blanks included.
  std::string TextRow(int row) const;
  /// The screen as 25 lines of UTF-8 text (CP437 glyphs, 80 a line, trailing
  /// blanks included), each line ended by "\n", for snapshots.
  std::string TextSnapshot() const;
  /// The attributes of rows top..bottom as two upper-case hexadecimal digits
  /// per cell, each line ended by "\n", for snapshots of colours.
  std::string AttrSnapshot(int top = 1, int bottom = kRows) const;

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  std::array<Cell, kRows * kCols> cells_{};
  Cursor cursor_{};
  bool dirty_ = true;
};

}  // namespace vh::display
