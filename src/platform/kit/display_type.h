#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

namespace vh::kit {

/// The display adapter code of the kit's back end (1008h colour VGA, 9008h
/// monochrome).
std::uint16_t DisplayType(Kit& kit);

}  // namespace vh::kit
