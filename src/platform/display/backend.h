#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/cell_screen.h"

namespace vh::display {

/// The mouse as the kit reports it: buttons held, and the pointer's position
/// in units of 8 per character cell counted from 0 (column c is x = 8 * (c - 1)).
struct MouseState {
  bool left = false;
  bool right = false;
  int x = 0;
  int y = 0;
  bool operator==(const MouseState&) const = default;
};

/// What the kit needs of the outside world: a place to show the cell screen,
/// keys, the mouse, the bell and time. The kit and console never touch a
/// terminal themselves.
class Backend {
 public:
  virtual ~Backend() = default;

  /// True for a real terminal, false for the headless back end.
  virtual bool IsTerminal() const = 0;
  /// How many of the cell screen's rows, from the top, can be seen: all 25,
  /// or fewer on a smaller terminal that the program takes (the viewer
  /// scrolls in 24).
  virtual int ShownRows() const { return kRows; }
  /// Shows the screen (cells and cursor) if it changed. A back end may hold
  /// a change back for a moment (a terminal draws so many frames a second);
  /// the screen then stays dirty until it is shown.
  virtual void Present(CellScreen& screen) = 0;
  /// Shows the screen now if it changed, however soon after the last frame:
  /// for what must be seen, before a pause or a wait for input and at the end.
  virtual void PresentNow(CellScreen& screen) { Present(screen); }
  /// The next key code, waiting up to timeout_ms (-1: as long as it takes);
  /// nullopt when none came. Mouse reports that arrive meanwhile update Mouse().
  virtual std::optional<int> PollKey(int timeout_ms) = 0;
  /// Pauses for ms milliseconds (the headless back end does not pause).
  virtual void Sleep(int ms) = 0;
  /// Sounds the bell.
  virtual void Bell() = 0;
  /// The display code DisplayType reports: 1008h colour VGA, 9008h monochrome.
  virtual std::uint16_t DisplayCode() const = 0;
  /// True when mouse reports can be had.
  virtual bool MouseAvailable() const = 0;
  /// Switches the terminal's mouse reporting on or off.
  virtual void SetMouseReporting(bool on) = 0;
  /// Reads pending input without waiting and returns the latest mouse state.
  virtual MouseState Mouse() = 0;
  /// Hands the terminal back in its normal mode (before a shell) and takes
  /// it again afterwards, redrawing everything.
  virtual void Suspend() = 0;
  virtual void Resume(CellScreen& screen) = 0;
};

}  // namespace vh::display
