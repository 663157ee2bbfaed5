#pragma once

#include <string>
#include <string_view>

#include "platform/display/cell_screen.h"
#include "platform/terminal/ncursesw/terminal_colours.h"

namespace vh::terminal {

/// Puts the screen's cells into curses' screen at its top left, its first
/// `rows` rows of 80 cells (all 25 on a terminal that has them), each CP437
/// glyph as its Unicode character in a UTF-8 locale (the no-break blank as
/// a blank), else as ASCII or the terminal's line-drawing set, in the
/// colours' look of its attribute. Nothing is sent to the terminal yet.
void DrawCells(const display::CellScreen& screen,
               const TerminalColours& colours,
               bool utf8,
               int rows = display::kRows);

/// The cursor as the terminal shows it: an underline normally and a block
/// for insert mode's tall cursor where the terminal takes cursor shapes
/// (DECSCUSR), else the "very visible" cursor for the tall one.
class CursorDrawing {
 public:
  /// Finds what the terminal set up can do (terminfo Ss, Se and cvvis, or
  /// a TERM of a family that takes shapes without saying so).
  void Init(std::string_view term);

  /// Places the cursor, shown or hidden, as the screen has it; before the
  /// frame is sent.
  void Place(const display::Cursor& cursor) const;
  /// Gives a shown cursor its shape; after the frame is sent.
  void Shape(const display::Cursor& cursor);
  /// Puts the terminal's own shape back, when `terminal_there` and a shape
  /// was sent; the next Shape sends its shape again.
  void GiveBack(bool terminal_there);

 private:
  bool shapes_ = false;
  std::string shape_reset_ = "\x1B[0 q";
  const char* shape_set_ = nullptr;  // terminfo Ss, if the terminal has it
  bool very_visible_ = false;        // terminfo cvvis: the tall cursor without shapes
  int shown_shape_ = -1;             // the DECSCUSR style last sent
};

}  // namespace vh::terminal
