#pragma once

#include <array>

namespace vh::display {

/// The ANSI (and curses) number of each of the eight VGA colours. VGA
/// numbers them blue-green-red (blue is 1, red 4), ANSI red-green-blue (red
/// is 1, blue 4). The order only swaps blue with red and cyan with yellow,
/// so it also gives the VGA number of each ANSI colour.
inline constexpr std::array<int, 8> kVgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace vh::display
