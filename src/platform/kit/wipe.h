#pragma once

#include "platform/kit/kit.h"

namespace vh::kit {

/// Clears the screen to blanks in attr in eight passes over every eighth
/// cell (cells 0, 7, 1, 6, 2, 5, 3, 4 of each group), delay ms before each.
void WipeScreen(Kit& kit, int delay, int attr);

}  // namespace vh::kit
