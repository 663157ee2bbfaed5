#pragma once

#include <string>

#include "platform/terminal/ncursesw/terminal_io.h"

namespace vh::terminal {

/// Shows, in place of the screen, the plain notice that the terminal of
/// `size` is too small for `program`, wrapped at blanks to its width and
/// cut at its last row, with no cursor: "PROGRAM needs a terminal of at
/// least 80 columns and 25 rows; this one is 60x20. Make it larger", and
/// ", or press Escape to leave." when `escape_leaves`.
void ShowTooSmallNotice(const std::string& program, Size size, bool escape_leaves);

}  // namespace vh::terminal
