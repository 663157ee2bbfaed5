#pragma once

// What every part of the terminal back end asks of the terminal itself:
// its window's size, a terminfo capability, and bytes written to it as
// they stand.

#include <string_view>

namespace vh::terminal {

/// A terminal window's size in cells; 0 x 0 when it cannot be told.
struct Size {
  int cols = 0;
  int rows = 0;
};

/// The size of the window standard output shows.
Size WindowSize();

/// True when the 80 x 25 screen fits in a window of this size.
bool Fits(Size size);

/// A terminfo string capability of the terminal set up, or null when it
/// has none.
const char* Capability(const char* name);

/// Writes the bytes (an escape sequence) to the terminal on standard
/// output. A terminal that went away has nothing more to show: the error
/// is no matter, and a signal does not cut it short.
void WriteToTerminal(std::string_view bytes);

}  // namespace vh::terminal
