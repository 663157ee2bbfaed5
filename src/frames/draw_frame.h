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

/// The attribute a frame drawn in `attr` is shaded in: bright white on light grey for a frame
/// of black on light grey (kBlackOnGrey, a pick list's default), else the frame's background
/// with a light grey foreground (white when the frame's is bright).
int ShadeAttribute(int attr);

/// Black on light grey (70h).
inline constexpr int kBlackOnGrey = 0x70;

}  // namespace vh::frames
