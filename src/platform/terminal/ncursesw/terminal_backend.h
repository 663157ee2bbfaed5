#pragma once

#include <memory>
#include <string>

#include "platform/display/backend.h"

namespace vh::terminal {

/// Whether a run can draw on the terminal it was started from.
enum class TerminalProbe {
  kReady,            // standard input and output are a known terminal of 80 x 25 or more
  kNotATerminal,     // standard input or output is a file, a pipe or /dev/null
  kUnknownTerminal,  // TERM is unset, terminfo does not know it, or it names a terminal
                     // that cannot place the cursor or clear the screen (dumb)
  kTooSmall,         // fewer than 80 columns or 25 rows
};

/// Looks at standard input and output, TERM and the window size without
/// taking the terminal or writing anything.
TerminalProbe ProbeTerminal();

/// What a program can do on a terminal smaller than 80 x 25.
struct SmallTerminal {
  /// The fewest rows its screens can be used in: the top rows of the cell
  /// screen are shown, as many as fit (the viewer scrolls in 24).
  int min_rows = display::kRows;
  /// While the terminal is too small even for that, Escape and q still come
  /// as keys, and either leaves WaitForSize, so the program can be left.
  bool leave_keys = false;
  /// Each change of the terminal's size comes as the key keys::kResize.
  bool resize_key = false;
};

/// The cell screen shown on a real terminal through ncursesw: each CP437 byte
/// as its Unicode glyph (or the terminal's line-drawing set outside a UTF-8
/// locale), the 16 VGA colours, blinking, the cursor and its shape, keys and
/// xterm mouse reports. The 80 x 25 screen sits at the top left; a smaller
/// terminal shows as many of its rows as fit when the program allows that
/// many (SmallTerminal), else a plain message until it is made large
/// enough.
/// Ctrl-C stays a signal; Ctrl-Z stops the program with the terminal given
/// back and redraws on resume; Ctrl-S and Ctrl-Q are keys.
class TerminalBackend : public display::Backend {
 public:
  /// Takes the terminal on standard input and output for the program
  /// `program` (named in the message a too small terminal shows). Throws
  /// RunError (kIoFailed) when it cannot.
  explicit TerminalBackend(std::string program, const SmallTerminal& small = {});
  /// Gives the terminal back as it was: normal mode, cursor, no mouse reports.
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  /// While the terminal is smaller than the program can use, shows a plain
  /// message saying so. True once it is large enough; false when the sysop
  /// presses Escape (or q, with SmallTerminal::leave_keys) instead, or a
  /// signal asks the program to stop.
  bool WaitForSize();

  bool IsTerminal() const override { return true; }
  int ShownRows() const override;
  /// Draws at most one frame every 1/60 s; a change that comes sooner
  /// waits for a later Present or for PresentNow.
  void Present(display::CellScreen& screen) override;
  void PresentNow(display::CellScreen& screen) override;
  std::optional<int> PollKey(int timeout_ms) override;
  void Sleep(int ms) override;
  void Bell() override;
  std::uint16_t DisplayCode() const override;
  bool MouseAvailable() const override;
  void SetMouseReporting(bool on) override;
  display::MouseState Mouse() override;
  void Suspend() override;
  void Resume(display::CellScreen& screen) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Takes the terminal for `program` (see TerminalBackend).
std::unique_ptr<TerminalBackend> OpenTerminal(std::string program = "vespholo",
                                              const SmallTerminal& small = {});

}  // namespace vh::terminal
