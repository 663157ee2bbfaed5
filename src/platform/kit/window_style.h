#pragma once

namespace vh::kit {

/// The usual pause between two steps of the window effects, in ms.
inline constexpr int kEffectStepMs = 20;

/// How a window looks and opens.
struct WindowStyle {
  /// The attribute of its inside and frame.
  int attr = 7;
  /// 0 none, 1 single ┌─┐ │ └─┘, 2 double ╔═╗ ║ ╚═╝, 3 ╒═╕ │ ╘═╛, 4 ╓─╖ ║ ╙─╜.
  int frame = 0;
  /// 0 none; 1 solid on the left and below, 2 solid on the right and below,
  /// 3 see-through on the left and below, 4 see-through on the right and below.
  int shadow = 0;
  /// ms each step of the growing effect takes (0 opens at once; negative
  /// for kEffectStepMs).
  int grow_delay_ms = 0;
};

}  // namespace vh::kit
