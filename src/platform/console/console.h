#pragma once

#include <string_view>

#include "platform/display/backend.h"
#include "platform/display/cell_screen.h"

namespace vh::console {

/// The PC console: current colours, clear screen, the text cursor (position,
/// visibility, shape), printing at the cursor and the bell. It draws into the
/// same cell screen as the kit.
class Console {
 public:
  Console(display::CellScreen& screen, display::Backend& backend)
      : screen_(screen), backend_(backend) {}

  /// Sets the current colours (foreground 0..15, background 0..7; other
  /// values are taken modulo 16 and 8).
  void SetColours(int foreground, int background);
  /// The current attribute: background * 16 + foreground.
  int attr() const { return attr_; }
  /// Clears the screen to blanks in the current colours; cursor to 1,1.
  void ClearScreen();
  /// Moves the cursor (clamped to the screen).
  void MoveCursor(int row, int col);
  int CursorRow() const;
  int CursorCol() const;
  void ShowCursor(bool visible);
  /// The cursor's shape as scan lines (start 1 draws a tall block; the
  /// normal 11..12 or 6..7 a low bar).
  void CursorShape(int start_line, int end_line);
  /// Prints the bytes at the cursor in the current colours, one cell each,
  /// as glyphs (no control characters are interpreted). The cursor advances
  /// and wraps at column 80, the screen scrolling up at the bottom right; a
  /// byte written in column 80 leaves the cursor there until the next byte,
  /// so text that ends in the last cell does not scroll the screen.
  void Print(std::string_view text);
  /// Sounds the bell.
  void Bell();

 private:
  void ScrollUp();  // the whole screen one row up, a blank row at the bottom
  display::CellScreen& screen_;
  display::Backend& backend_;
  int attr_ = 7;
  bool wrap_pending_ = false;  // the last byte went into column 80
};

}  // namespace vh::console
