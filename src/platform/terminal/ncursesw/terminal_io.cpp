/*
 * Gets the window's size from the kernel and capabilities from terminfo, and hands raw bytes to
 * standard output's descriptor.
 */
#include "platform/terminal/ncursesw/terminal_io.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include "platform/display/cell_screen.h"
#include "platform/files/writing/write_all.h"

namespace vh::terminal {

Size WindowSize() {
  winsize ws{};
  // A reported size with a zero in it counts as unknown: the result is 0 x 0, which Fits refuses.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {ws.ws_col, ws.ws_row};
  }
  return {};
}

bool Fits(Size size) {
  return size.cols >= display::kCols && size.rows >= display::kRows;
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers -1 for a name that is no string capability.
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void WriteToTerminal(std::string_view bytes) {
  // Mouse reports are switched off on the way out, whatever signal came.
  (void)files::WriteAll(STDOUT_FILENO, bytes, files::OnSignal::kWriteOn);
}

}  // namespace vh::terminal
