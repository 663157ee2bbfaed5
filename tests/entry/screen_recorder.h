#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display/cell_screen.h"
#include "platform/display/headless_backend.h"

namespace vh::entry {

/// A headless back end that keeps a picture of the screen each time it
/// hands out a key: shots()[i] is what the screen showed when the i-th
/// scripted key was read, so a modal dialog can be seen while it runs.
class ScreenRecorder : public display::HeadlessBackend {
 public:
  struct Shot {
    std::string text;   // TextSnapshot()
    std::string attrs;  // AttrSnapshot()
    display::Cursor cursor;
    bool mouse_reporting = false;
  };

  void Watch(const display::CellScreen& screen) { screen_ = &screen; }
  const std::vector<Shot>& shots() const { return shots_; }

  std::optional<int> PollKey(int timeout_ms) override {
    const std::optional<int> key = HeadlessBackend::PollKey(timeout_ms);
    if (key && screen_ != nullptr) {
      shots_.push_back({screen_->TextSnapshot(), screen_->AttrSnapshot(), screen_->cursor(),
                        mouse_reporting()});
    }
    return key;
  }

 private:
  const display::CellScreen* screen_ = nullptr;
  std::vector<Shot> shots_;
};

/// Columns col..col+width-1 of lines top..bottom (1-based) of a text
/// snapshot, cut by code points since the snapshot is UTF-8.
inline std::vector<std::string> TextLines(const std::string& snapshot, int top, int bottom,
                                          int col, int width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (int row = 1; row <= bottom && at < snapshot.size(); ++row) {
    const std::size_t end = snapshot.find('\n', at);
    if (row >= top) {
      std::string line;
      int column = 1;
      for (std::size_t i = at; i < end; ++column) {
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(snapshot[i]);
        if (lead >= 0xF0) {
          len = 4;
        } else if (lead >= 0xE0) {
          len = 3;
        } else if (lead >= 0xC0) {
          len = 2;
        }
        if (column >= col && column < col + width) {
          line += snapshot.substr(i, len);
        }
        i += len;
      }
      lines.push_back(line);
    }
    at = end + 1;
  }
  return lines;
}

/// The same for an attribute snapshot (two hexadecimal digits a cell).
inline std::vector<std::string> AttrLines(const std::string& snapshot, int top, int bottom,
                                          int col, int width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (int row = 1; row <= bottom && at < snapshot.size(); ++row) {
    if (row >= top) {
      lines.push_back(snapshot.substr(at + static_cast<std::size_t>(col - 1) * 2,
                                      static_cast<std::size_t>(width) * 2));
    }
    at = snapshot.find('\n', at) + 1;
  }
  return lines;
}

/// A mouse state with the pointer on a screen cell.
inline display::MouseState PointerAt(int row, int col, bool left) {
  return {left, false, 8 * (col - 1), 8 * (row - 1)};
}

}  // namespace vh::entry
