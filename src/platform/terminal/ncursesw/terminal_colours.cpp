#include "platform/terminal/ncursesw/terminal_colours.h"

#include <cstdlib>

#include "platform/display/vga_colours.h"

namespace vh::terminal {

static_assert(display::kVgaToAnsi[1] == COLOR_BLUE && display::kVgaToAnsi[4] == COLOR_RED &&
                  display::kVgaToAnsi[3] == COLOR_CYAN && display::kVgaToAnsi[6] == COLOR_YELLOW,
              "curses numbers its colours as ANSI does");

// Pair 0 is the terminal's own default colours, so black on black takes
// grey on black's place: a blank looks the same.
short TerminalColours::Pair(int fg, int bg) const {
  const int index = bg * (sixteen_ ? 16 : 8) + (sixteen_ ? fg : fg & 7);
  return static_cast<short>(index == 0 ? 7 : index);
}

void TerminalColours::Init() {
  colour_ = has_colors() && !(std::getenv("NO_COLOR") != nullptr && *std::getenv("NO_COLOR"));
  if (!colour_) {
    return;
  }
  start_color();
  sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 8 * 16;
  if (COLORS < 8 || COLOR_PAIRS < 8 * 8) {
    colour_ = false;  // too few for the eight backgrounds
    return;
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < (sixteen_ ? 16 : 8); ++fg) {
      const auto ansi_fg = static_cast<short>(display::kVgaToAnsi[fg & 7] + (fg >= 8 ? 8 : 0));
      if (fg != 0 || bg != 0) {
        init_pair(Pair(fg, bg), ansi_fg, static_cast<short>(display::kVgaToAnsi[bg]));
      }
    }
  }
  // With eight colours dark grey is bold black, and black on black has
  // no pair in the table: its place is pair 0, the terminal's own
  // colours. ncurses keeps pairs past COLOR_PAIRS - 1 (for default
  // colours), and the first of them holds it where it will.
  if (!sixteen_ && init_pair(static_cast<short>(COLOR_PAIRS), COLOR_BLACK, COLOR_BLACK) == OK) {
    black_on_black_ = static_cast<short>(COLOR_PAIRS);
  }
}

CellLook TerminalColours::LookOf(std::uint8_t attr) const {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  CellLook look{.attributes = (attr & 0x80) ? A_BLINK : A_NORMAL, .pair = 0};
  if (colour_) {
    look.pair = Pair(fg, bg);
    if (!sixteen_ && fg >= 8) {
      look.attributes |= A_BOLD;
    }
    if (!sixteen_ && fg == 8 && bg == 0) {
      // Pair(8, 0) is grey on black, bold white: the see-through shadow
      // would brighten what it covers. Bold black, or plain grey where
      // there is no pair for it.
      if (black_on_black_ != 0) {
        look.pair = black_on_black_;
      } else {
        look.attributes &= ~static_cast<attr_t>(A_BOLD);
      }
    }
  } else {
    if (bg != 0) {
      look.attributes |= A_REVERSE;
    }
    if (fg >= 8) {
      look.attributes |= A_BOLD;
    }
  }
  return look;
}

}  // namespace vh::terminal
