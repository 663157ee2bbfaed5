#pragma once

#include <cstdint>
#include <string>

namespace vh::view {

/// How a bright foreground (colours 8 to 15) is asked for.
enum class BrightForeground {
  kBold,    // bold on the dark colour: what BBS terminals and ANSI renderers read
  kColour,  // the bright colour itself (90 to 97): what today's terminals show
};

/// The select-graphic-rendition sequence that gives a cell its attribute:
/// ESC [ 0 ; ... m, from the defaults, blinking as 5, the VGA colours in the
/// terminal's order.
std::string SgrOf(std::uint8_t attr, BrightForeground bright);

}  // namespace vh::view
