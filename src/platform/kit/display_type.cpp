/*
 * Passes on the back end's own display code without interpreting it.
 */
#include "platform/kit/display_type.h"

namespace vh::kit {

std::uint16_t DisplayType(Kit& kit) {
  return kit.backend().DisplayCode();
}

}  // namespace vh::kit
