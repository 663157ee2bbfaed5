/*
 * Probes the terminal, takes it and waits until it is large enough, or returns the caller's text
 * for what stood in the way.
 */
#include "platform/terminal/ncursesw/open_screen.h"

#include <utility>

namespace vh::terminal {

ScreenOpening OpenScreen(const ScreenNeeds& needs) {
  const TerminalProbe probe = ProbeTerminal();
  // kTooSmall goes on, since WaitForSize can still see the terminal grow.
  if (probe == TerminalProbe::kNotATerminal || probe == TerminalProbe::kUnknownTerminal) {
    return {.terminal = nullptr, .problem = needs.no_terminal};
  }
  auto terminal = OpenTerminal(needs.program, needs.small);
  if (!terminal->WaitForSize()) {
    return {.terminal = nullptr, .problem = needs.too_small};
  }
  return {.terminal = std::move(terminal), .problem = {}};
}

}  // namespace vh::terminal
