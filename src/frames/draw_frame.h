#pragma once

#include "platform/kit/frame_lines.h"
#include "platform/kit/kit.h"

namespace vh::frames {

/// Which edges of a frame DrawFrame redraws in the shade attribute.
enum class Shade {
  kFlat,           // none
  kRaised,         // the top row but its last cell, the left border, the bottom-left corner
  kSunken,         // the top-right corner, the right border, the bottom row but its first cell
  kLitTopRight,    // the top row but its first cell, the right border, the bottom-right corner
  kLitBottomLeft,  // the top-left corner, the left border, the bottom row but its last cell
};

/// How DrawFrame draws a frame.
struct FrameStyle {
  kit::Line line = kit::Line::kSingle;
  Shade shade = Shade::kFlat;
};

/// Draws a frame over the area in the style's line, clearing its inside to blanks in attr, and
/// redraws the edges the shade names in the shade attribute, for a raised or a sunken look.
/// Line::kNone makes a blank rectangle. attr < 0 keeps the cells' colours. Width 2 or less, or
/// height 1 or less: nothing is drawn.
void DrawFrame(kit::Kit& kit, const kit::Area& area, const FrameStyle& style, int attr);

/// The shade attribute of a frame attribute: attr | 15 for 112, attr | 7 otherwise.
int ShadeAttribute(int attr);

}  // namespace vh::frames
