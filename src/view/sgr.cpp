/*
 * Builds one complete SGR sequence from an attribute byte, opening with a reset so that nothing of
 * the attribute before it lingers: 8Fh gives ESC[0;1;5;37;40m with kBold, ESC[0;5;97;40m with
 * kColour.
 */
#include "view/sgr.h"

#include "platform/display/vga_colours.h"

namespace vh::view {

std::string SgrOf(std::uint8_t attr, BrightForeground bright) {
  const int foreground = attr & 0x0F;
  const bool bright_colour = (foreground & 8) != 0;
  std::string sgr = "\x1b[0;";
  if (bright_colour && bright == BrightForeground::kBold) {
    sgr += "1;";
  }
  if ((attr & 0x80) != 0) {
    sgr += "5;";
  }
  sgr += bright_colour && bright == BrightForeground::kColour ? '9' : '3';
  sgr += static_cast<char>('0' + display::kVgaToAnsi[foreground & 7]);
  sgr += ";4";
  sgr += static_cast<char>('0' + display::kVgaToAnsi[(attr >> 4) & 7]);
  sgr += 'm';
  return sgr;
}

}  // namespace vh::view
