#pragma once

#include <memory>
#include <string>

#include "platform/terminal/ncursesw/terminal_backend.h"

namespace vh::terminal {

/// What a program says when it cannot have the screen.
struct ScreenNeeds {
  std::string program;      // named on the terminal while it is too small
  std::string no_terminal;  // the cause when standard input and output are no usable terminal
  std::string too_small;    // the cause when the sysop leaves the too-small message with Escape
  SmallTerminal small;      // what the program can do on a terminal smaller than 80 x 25
};

/// The terminal taken for the full screen, or why there is none.
struct ScreenOpening {
  std::unique_ptr<TerminalBackend> terminal;  // null when there is none
  std::string problem;                        // then: the cause, for stderr
};

/// Takes the terminal for a program that cannot go on without its screen:
/// checks that standard input and output are a terminal that can draw
/// (ProbeTerminal), takes it, and while it is smaller than the program can
/// use shows so and waits for it to grow (TerminalBackend::WaitForSize). The terminal is
/// given back before a problem is returned. Throws what OpenTerminal throws.
ScreenOpening OpenScreen(const ScreenNeeds& needs);

}  // namespace vh::terminal
