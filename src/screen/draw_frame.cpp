/*
 * Draws a box in two passes over the same cells: first the whole frame in attr, then parts of its
 * border again in a second attribute for a raised or sunken look. Both passes cut from the same
 * three row strings, so the second changes colours and not glyphs, provided each piece is printed
 * at the column it was cut from. The style number picks both the glyph set and the shading.
 */
#include "screen/draw_frame.h"

#include <array>
#include <string>

namespace vh::screen {
namespace {

// The six glyphs of a line style, in code page 437.
struct FrameGlyphs {
  char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

constexpr std::array<FrameGlyphs, 5> kLineStyles = {{
    {' ', ' ', ' ', ' ', ' ', ' '},                    // blank
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'},  // ┌─┐│└┘
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'},  // ╔═╗║╚╝
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'},  // ╓─╖║╙╜
    {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'},  // ╒═╕│╘╛
}};

}  // namespace

// A negative attr stays negative under either OR, so a frame that keeps the cells' colours keeps
// them in the shading pass too.
int ShadeAttribute(int attr) {
  return attr == 112 ? (attr | 15) : (attr | 7);
}

void DrawFrame(kit::Kit& kit, const kit::Area& area, int style, int attr) {
  const auto [row, col, height, width] = area;
  // Must come before the casts to size_t below: a width of 1 would make width - 2 wrap to a huge
  // length.
  if (width <= 2 || height <= 1) {
    return;
  }
  int line_style = 0;
  int shade_kind = 0;
  // Styles run in groups of four, one shading per group: style 10 gives 9 % 4 + 1 = 2, the double
  // line, and 9 / 4 = 2, sunken. Styles below 1 stay blank and flat; from 21 on no case matches,
  // so they are flat as well.
  if (style >= 1) {
    line_style = (style - 1) % 4 + 1;
    shade_kind = (style - 1) / 4;
  }
  const FrameGlyphs& g = kLineStyles[static_cast<std::size_t>(line_style)];
  const auto inner = static_cast<std::size_t>(width - 2);
  const std::string top = g.top_left + std::string(inner, g.horizontal) + g.top_right;
  const std::string middle = g.vertical + std::string(inner, ' ') + g.vertical;
  const std::string bottom = g.bottom_left + std::string(inner, g.horizontal) + g.bottom_right;

  const int bottom_row = row + height - 1;
  const int right_col = col + width - 1;
  kit.PrintAt(row, col, top, attr);
  for (int r = row + 1; r < bottom_row; ++r) {
    kit.PrintAt(r, col, middle, attr);
  }
  kit.PrintAt(bottom_row, col, bottom, attr);

  const int shade = ShadeAttribute(attr);
  // Each glyph is one byte, so an index into a row string is also a column offset: substr(0, last)
  // leaves out the right corner, and substr(last) is that corner alone.
  const auto last = static_cast<std::size_t>(width - 1);
  switch (shade_kind) {
    case 1:  // raised: light from the top left
      kit.PrintAt(row, col, top.substr(0, last), shade);
      for (int r = row + 1; r < bottom_row; ++r) {
        kit.PrintAt(r, col, middle.substr(0, 1), shade);
      }
      kit.PrintAt(bottom_row, col, bottom.substr(0, 1), shade);
      break;
    case 2:  // sunken: light on the bottom right
      kit.PrintAt(row, right_col, top.substr(last), shade);
      for (int r = row + 1; r < bottom_row; ++r) {
        kit.PrintAt(r, right_col, middle.substr(last), shade);
      }
      kit.PrintAt(bottom_row, col + 1, bottom.substr(1), shade);
      break;
    // Shades the top edge without its left corner, then the right side down to its bottom corner;
    // case 4 shades the opposite two edges.
    case 3:
      kit.PrintAt(row, col + 1, top.substr(1), shade);
      for (int r = row + 1; r < bottom_row; ++r) {
        kit.PrintAt(r, right_col, middle.substr(last), shade);
      }
      kit.PrintAt(bottom_row, right_col, bottom.substr(last), shade);
      break;
    case 4:
      kit.PrintAt(row, col, top.substr(0, 1), shade);
      for (int r = row + 1; r < bottom_row; ++r) {
        kit.PrintAt(r, col, middle.substr(0, 1), shade);
      }
      kit.PrintAt(bottom_row, col, bottom.substr(0, last), shade);
      break;
    default:  // flat
      break;
  }
}

}  // namespace vh::screen
