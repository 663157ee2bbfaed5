/*
 * Aborts the process on a failed check and paints screens repeatably from a seed.
 */
#include "fuzz_checks.h"

#include <cstdio>
#include <cstdlib>

namespace vh::fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // The abort signal makes libFuzzer keep the failing input.
  std::abort();
}

void PaintBackground(display::CellScreen& screen, unsigned seed) {
  for (int row = 1; row <= display::kRows; ++row) {
    for (int col = 1; col <= display::kCols; ++col) {
      // Unsigned overflow wraps by definition; the product's high bytes, used below, are the best
      // mixed.
      const unsigned mix = (seed + static_cast<unsigned>(row * 131 + col * 7)) * 2654435761u;
      screen.At(row, col) = {static_cast<std::uint8_t>(mix >> 24),
                             static_cast<std::uint8_t>(mix >> 16)};
    }
  }
  screen.MarkDirty();
}

}  // namespace vh::fuzz
