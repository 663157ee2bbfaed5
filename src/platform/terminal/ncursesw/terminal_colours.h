#pragma once

#include <curses.h>

#include <cstdint>

namespace vh::terminal {

/// How a cell's attribute byte is drawn: curses attributes and a colour
/// pair.
struct CellLook {
  attr_t attributes = A_NORMAL;
  short pair = 0;
};

/// The colours of the terminal set up: the sixteen VGA foregrounds on the
/// eight backgrounds as colour pairs, with sixteen colours or eight (the
/// bright ones bold), or none at all (NO_COLOR, or a terminal without
/// them), where a background shows as reverse video.
class TerminalColours {
 public:
  /// Finds what the terminal has and sets up its colour pairs.
  void Init();

  /// True when cells are drawn in colour.
  bool colour() const { return colour_; }

  /// How a cell of the attribute byte (blink, background, foreground) is
  /// drawn.
  CellLook LookOf(std::uint8_t attr) const;

 private:
  short Pair(int fg, int bg) const;

  bool colour_ = true;
  bool sixteen_ = true;       // sixteen foreground colours; else bright ones are bold
  short black_on_black_ = 0;  // with eight colours only: the pair of dark grey on black, or 0
};

}  // namespace vh::terminal
