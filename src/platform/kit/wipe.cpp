/*
 * Blanks the screen through direct cell writes in eight interleaved passes; each pause shows the
 * pass before it.
 */
#include "platform/kit/wipe.h"

#include <cstdint>

#include "platform/display/cell_screen.h"

namespace vh::kit {

using display::kCols;
using display::kRows;

void WipeScreen(Kit& kit, int delay, int attr) {
  constexpr int kPassOrder[] = {0, 7, 1, 6, 2, 5, 3, 4};
  display::CellScreen& screen = kit.screen();
  for (const int start : kPassOrder) {
    kit.Pause(delay);
    for (int index = start; index < kRows * kCols; index += 8) {
      // Rows and columns count from 1: index 87 is row 2, column 8.
      screen.At(index / kCols + 1, index % kCols + 1) = {' ', static_cast<std::uint8_t>(attr)};
    }
    screen.MarkDirty();
  }
  kit.Flush();
}

}  // namespace vh::kit
