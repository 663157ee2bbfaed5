#pragma once

#include "platform/kit/kit.h"

namespace vh::screen {

/// Draws a frame over the area in one of four line styles, clearing its inside to blanks in attr,
/// and redraws two of its edges in the shade attribute for a raised (styles 5..8) or sunken (9..12)
/// look. Style 0 is a blank rectangle. attr < 0 keeps the cells' colours. Width 2 or less, or
/// height 1 or less: nothing is drawn.
void DrawFrame(kit::Kit& kit, const kit::Area& area, int style, int attr);

/// The shade attribute of a frame attribute: attr | 15 for 112, attr | 7 otherwise.
int ShadeAttribute(int attr);

}  // namespace vh::screen
