#pragma once

#include <cstdint>

namespace vh::kit {

/// The line a frame is drawn with: a window's frame (WindowStyle) and the
/// dialog components' frames take the same lines.
enum class Line {
  kNone,                // no line: the frame's cells are blanks
  kSingle,              // ┌─┐ │ └─┘
  kDouble,              // ╔═╗ ║ ╚═╝
  kDoubleTopAndBottom,  // ╒═╕ │ ╘═╛
  kDoubleSides,         // ╓─╖ ║ ╙─╜
};

/// The six glyphs of a line, in code page 437.
struct FrameGlyphs {
  std::uint8_t top_left;
  std::uint8_t horizontal;
  std::uint8_t top_right;
  std::uint8_t vertical;
  std::uint8_t bottom_left;
  std::uint8_t bottom_right;
};

/// The glyphs a line is drawn with; blanks for Line::kNone.
constexpr FrameGlyphs GlyphsOf(Line line) {
  switch (line) {
    case Line::kSingle:
      return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
    case Line::kDouble:
      return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
    case Line::kDoubleTopAndBottom:
      return {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE};
    case Line::kDoubleSides:
      return {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD};
    case Line::kNone:
      break;
  }
  return {' ', ' ', ' ', ' ', ' ', ' '};
}

}  // namespace vh::kit
