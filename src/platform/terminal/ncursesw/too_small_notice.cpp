#include "platform/terminal/ncursesw/too_small_notice.h"

#include <curses.h>

#include <algorithm>

namespace vh::terminal {

void ShowTooSmallNotice(const std::string& program, Size size, bool escape_leaves) {
  erase();
  std::string text = program +
                     " needs a terminal of at least 80 columns and 25 rows; this one is " +
                     std::to_string(size.cols) + "x" + std::to_string(size.rows) +
                     ". Make it larger" + (escape_leaves ? ", or press Escape to leave." : ".");
  // Wrapped at blanks to the width there is.
  const int width = std::max(size.cols, 1);
  int row = 0;
  while (!text.empty() && row < std::max(size.rows, 1)) {
    std::size_t cut = text.size();
    if (static_cast<int>(cut) > width) {
      cut = text.rfind(' ', static_cast<std::size_t>(width));
      if (cut == std::string::npos || cut == 0) {
        cut = static_cast<std::size_t>(width);
      }
    }
    mvaddnstr(row++, 0, text.c_str(), static_cast<int>(cut));
    text.erase(0, cut);
    while (!text.empty() && text[0] == ' ') {
      text.erase(0, 1);
    }
  }
  curs_set(0);
  refresh();
}

}  // namespace vh::terminal
