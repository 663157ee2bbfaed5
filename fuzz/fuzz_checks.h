#pragma once

#include "platform/display/cell_screen.h"

namespace vh::fuzz {

/// Stops the fuzzer with a message when a check fails.
[[noreturn]] void Fail(const char* what);

/// A screen full of varied glyphs and colours, so that a cell a dialog
/// wrongly leaves changed stands out.
void PaintBackground(display::CellScreen& screen, unsigned seed);

}  // namespace vh::fuzz
