#pragma once

#include "platform/kit/kit.h"

namespace vh::entry {

/// Turns the kit's display code into: colour (-1 colour, 0 monochrome),
/// mode (0 MDA, 2 CGA, 3 Hercules, 9 colour EGA, 10 mono EGA, 13 PGA, VGA,
/// MCGA) and video memory in KB. An unknown adapter kind leaves mode as it was.
void ClassifyDisplay(kit::Kit& kit, int& colour, int& mode, int& memory);

/// The same from a given code (for tests).
void ClassifyDisplayCode(unsigned code, int& colour, int& mode, int& memory);

}  // namespace vh::entry
