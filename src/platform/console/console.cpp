#include "platform/console/console.h"

#include <algorithm>

namespace vh::console {

void Console::Color(int foreground, int background) {
  attr_ = (background & 7) * 16 + (foreground & 15);
}

void Console::Cls() {
  for (int row = 1; row <= display::kRows; ++row) {
    for (int col = 1; col <= display::kCols; ++col) {
      screen_.At(row, col) = {' ', static_cast<std::uint8_t>(attr_)};
    }
  }
  screen_.cursor().row = 1;
  screen_.cursor().col = 1;
  screen_.MarkDirty();
}

void Console::Locate(int row, int col) {
  screen_.cursor().row = std::clamp(row, 1, display::kRows);
  screen_.cursor().col = std::clamp(col, 1, display::kCols);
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
    screen_.At(cursor.row, cursor.col) = {static_cast<std::uint8_t>(byte),
                                          static_cast<std::uint8_t>(attr_)};
    if (++cursor.col > display::kCols) {
      cursor.col = 1;
      if (++cursor.row > display::kRows) {
        ScrollUp();
        cursor.row = display::kRows;
      }
    }
  }
  screen_.MarkDirty();
}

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

void Console::Beep() {
  backend_.Bell();
}

}  // namespace vh::console
