#include "entry/classify_display.h"

#include "platform/kit/display_type.h"

namespace vh::entry {

void ClassifyDisplayCode(unsigned code, int& colour, int& mode, int& memory) {
  code &= 0xFFFFu;
  const unsigned kind = code & 0xFFu;
  unsigned high = code >> 8;
  if (high > 127) {
    colour = 0;
    high -= 128;
  } else {
    colour = -1;
  }
  memory = static_cast<int>(high * 16);
  switch (kind) {
    case 1:
      mode = 0;
      break;
    case 2:
      mode = 2;
      break;
    case 3:
    case 4:
    case 5:
      // The Hercules family is monochrome whatever the code's bit 7 says.
      mode = 3;
      colour = 0;
      break;
    case 6:
      mode = colour != 0 ? 9 : 10;
      break;
    case 7:
    case 8:
    case 9:
      mode = 13;
      break;
    default:  // an adapter we do not know: the caller's mode stays
      break;
  }
}

void ClassifyDisplay(kit::Kit& kit, int& colour, int& mode, int& memory) {
  ClassifyDisplayCode(kit::DisplayType(kit), colour, mode, memory);
}

}  // namespace vh::entry
