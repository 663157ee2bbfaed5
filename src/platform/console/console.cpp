/*
 * Writes text and colours into the shared cell screen at its cursor, and passes the bell to the
 * back end. The colour set last applies to printed bytes, cleared cells and the blank row that
 * scrolling brings in. Changes to cells or cursor end by marking the screen dirty, which lets a
 * back end know there is something to show.
 */
#include "platform/console/console.h"

#include <algorithm>

namespace vh::console {

void Console::SetColours(int foreground, int background) {
  // The masks keep bit 128, blinking, clear: background 9 and foreground 14 give 1 * 16 + 14 = 30.
  attr_ = (background & 7) * 16 + (foreground & 15);
}

void Console::ClearScreen() {
  for (int row = 1; row <= display::kRows; ++row) {
    for (int col = 1; col <= display::kCols; ++col) {
      screen_.At(row, col) = {' ', static_cast<std::uint8_t>(attr_)};
    }
  }
  screen_.cursor().row = 1;
  screen_.cursor().col = 1;
  wrap_pending_ = false;
  screen_.MarkDirty();
}

void Console::MoveCursor(int row, int col) {
  screen_.cursor().row = std::clamp(row, 1, display::kRows);
  screen_.cursor().col = std::clamp(col, 1, display::kCols);
  // An explicit move cancels a waiting wrap; otherwise a byte printed after moving to column 80
  // would land on the next row.
  wrap_pending_ = false;
  screen_.MarkDirty();
}

int Console::CursorRow() const {
  return screen_.cursor().row;
}

int Console::CursorCol() const {
  return screen_.cursor().col;
}

void Console::ShowCursor(bool visible) {
  screen_.cursor().visible = visible;
  screen_.MarkDirty();
}

void Console::CursorShape(int start_line, int end_line) {
  screen_.cursor().start_line = start_line;
  screen_.cursor().end_line = end_line;
  screen_.MarkDirty();
}

void Console::Print(std::string_view text) {
  display::Cursor& cursor = screen_.cursor();
  for (const char byte : text) {
    // The wrap after the last column waits for the next byte: a field that
    // ends in column 80 of row 25 must not scroll the screen.
    if (wrap_pending_ && cursor.col == display::kCols) {
      cursor.col = 1;
      if (++cursor.row > display::kRows) {
        ScrollUp();
        cursor.row = display::kRows;
      }
    }
    screen_.At(cursor.row, cursor.col) = {static_cast<std::uint8_t>(byte),
                                          static_cast<std::uint8_t>(attr_)};
    wrap_pending_ = cursor.col == display::kCols;
    if (!wrap_pending_) {
      ++cursor.col;
    }
  }
  screen_.MarkDirty();
}

// Rows are copied from the top down, so each source row is read before it is overwritten. Print
// marks the screen dirty afterwards.
void Console::ScrollUp() {
  for (int row = 1; row < display::kRows; ++row) {
    for (int col = 1; col <= display::kCols; ++col) {
      screen_.At(row, col) = screen_.At(row + 1, col);
    }
  }
  for (int col = 1; col <= display::kCols; ++col) {
    screen_.At(display::kRows, col) = {' ', static_cast<std::uint8_t>(attr_)};
  }
}

void Console::Bell() {
  backend_.Bell();
}

}  // namespace vh::console
