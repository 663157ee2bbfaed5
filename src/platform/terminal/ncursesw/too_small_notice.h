#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/ncursesw/terminal_io.h"

namespace vh::terminal {

/// Shows, on the whole terminal and in place of the screen, the plain
/// notice that the terminal of `size` is too small for `program`, which
/// needs `min_rows` rows, wrapped at blanks to its width and cut at its
/// last row, with no cursor: "PROGRAM needs a terminal of at least 80
/// columns and 25 rows; this one is 60x20. Make it larger", and ", or
/// press KEYS to leave." when `leave_keys` ("Escape", "Escape or q") is
/// not empty.
void ShowTooSmallNotice(const std::string& program,
                        Size size,
                        int min_rows,
                        std::string_view leave_keys);

}  // namespace vh::terminal
