/*
 * Keeps the first shown line of a scrolled text in range: a key moves a copy of it, and one clamp
 * at the end stores the result.
 */
#include "platform/display/scroll_position.h"

#include <algorithm>

#include "platform/display/keys.h"

namespace vh::display {

// last_top_ is declared before top_ and so is set first, which the clamp of top needs. 100 lines
// in 25 rows give last_top_ 75, and a top of 90 becomes 75.
ScrollPosition::ScrollPosition(const Shape& shape, int top)
    : last_top_(std::max(0, shape.lines - shape.rows)),
      page_(shape.page),
      top_(std::clamp(top, 0, last_top_)) {}

bool ScrollPosition::IsScrollKey(int key) {
  switch (key) {
    case keys::kUp:
    case keys::kDown:
    case keys::kPgUp:
    case keys::kPgDn:
    case keys::kHome:
    case keys::kEnd:
      return true;
    default:
      return false;
  }
}

bool ScrollPosition::Apply(int key) {
  int top = top_;
  switch (key) {
    case keys::kUp:
      top -= 1;
      break;
    case keys::kDown:
      top += 1;
      break;
    case keys::kPgUp:
      top -= page_;
      break;
    case keys::kPgDn:
      top += page_;
      break;
    case keys::kHome:
      top = 0;
      break;
    case keys::kEnd:
      top = last_top_;
      break;
    default:
      return false;
  }
  top_ = std::clamp(top, 0, last_top_);
  return true;
}

}  // namespace vh::display
