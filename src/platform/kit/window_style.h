#pragma once

#include "platform/kit/frame_lines.h"

namespace vh::kit {

/// The usual pause between two steps of the window effects, in ms.
inline constexpr int kEffectStepMs = 20;

/// The shadow a window casts: along the row below it and down the column
/// beside it, solid (blanks in light grey on black) or see-through (the
/// cells keep their characters, in dark grey on black).
enum class Shadow {
  kNone,
  kSolidLeft,
  kSolidRight,
  kSeeThroughLeft,
  kSeeThroughRight,
};

/// How a window looks and opens.
struct WindowStyle {
  /// The attribute of its inside and frame.
  int attr = 7;
  /// The frame's line; Line::kNone leaves the window without one.
  Line frame = Line::kNone;
  Shadow shadow = Shadow::kNone;
  /// ms each step of the growing effect takes (0 opens at once; negative
  /// for kEffectStepMs).
  int grow_delay_ms = 0;
};

}  // namespace vh::kit
