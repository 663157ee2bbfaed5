#include "platform/terminal/ncursesw/too_small_notice.h"

#include <curses.h>

#include <algorithm>

#include "platform/text/word_wrap.h"

namespace vh::terminal {

void ShowTooSmallNotice(const std::string& program,
                        Size size,
                        int min_rows,
                        std::string_view leave_keys) {
  // The whole terminal is cleared, not just what curses thinks it drew: a
  // terminal that shrank has moved or kept the old screen's text.
  clearok(curscr, TRUE);
  erase();
  const std::string text =
      program + " needs a terminal of at least 80 columns and " + std::to_string(min_rows) +
      " rows; this one is " + std::to_string(size.cols) + "x" + std::to_string(size.rows) +
      ". Make it larger" +
      (leave_keys.empty() ? std::string(".")
                          : ", or press " + std::string(leave_keys) + " to leave.");
  int row = 0;
  for (const std::string& line :
       str::WrapAtBlanks(text, {.width = static_cast<std::size_t>(std::max(size.cols, 1))})) {
    if (row >= std::max(size.rows, 1)) {
      break;
    }
    mvaddnstr(row++, 0, line.c_str(), static_cast<int>(line.size()));
  }
  curs_set(0);
  refresh();
}

}  // namespace vh::terminal
