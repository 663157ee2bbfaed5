#include "frames/draw_frame.h"

#include <string>

namespace vh::frames {

int ShadeAttribute(int attr) {
  constexpr int kBrightWhiteOnGrey = 0x7F;
  return attr == kBlackOnGrey ? kBrightWhiteOnGrey : (attr | 7);
}

void DrawFrame(kit::Kit& kit, const kit::Area& area, const FrameStyle& style, int attr) {
  const int row = area.top;
  const int col = area.left;
  const int height = area.height;
  const int width = area.width;
  if (width <= 2 || height <= 1) {
    return;
  }
  const kit::FrameGlyphs g = kit::GlyphsOf(style.line);
  auto glyph = [](std::uint8_t code) { return static_cast<char>(code); };
  const auto inner = static_cast<std::size_t>(width - 2);
  const std::string top =
      glyph(g.top_left) + std::string(inner, glyph(g.horizontal)) + glyph(g.top_right);
  const std::string middle = glyph(g.vertical) + std::string(inner, ' ') + glyph(g.vertical);
  const std::string bottom =
      glyph(g.bottom_left) + std::string(inner, glyph(g.horizontal)) + glyph(g.bottom_right);

  const int bottom_row = row + height - 1;
  const int right_col = col + width - 1;
  kit.PrintAt({.row = row, .col = col}, top, attr);
  for (int r = row + 1; r < bottom_row; ++r) {
    kit.PrintAt({.row = r, .col = col}, middle, attr);
  }
  kit.PrintAt({.row = bottom_row, .col = col}, bottom, attr);

  // The shaded edges: a piece of the top row, one border cell of each
  // middle row (the left or the right one) and a piece of the bottom row,
  // each as a first column and a length.
  struct Piece {
    int col;
    std::size_t length;
  };
  const auto last = static_cast<std::size_t>(width - 1);
  const Piece left{.col = col, .length = 1};
  const Piece right{.col = right_col, .length = 1};
  const Piece but_last{.col = col, .length = last};
  const Piece but_first{.col = col + 1, .length = last};
  struct Edges {
    Piece top;
    Piece border;
    Piece bottom;
  };
  Edges edges{};
  switch (style.shade) {
    case Shade::kRaised:  // light from the top left
      edges = {.top = but_last, .border = left, .bottom = left};
      break;
    case Shade::kSunken:  // light on the bottom right
      edges = {.top = right, .border = right, .bottom = but_first};
      break;
    case Shade::kLitTopRight:
      edges = {.top = but_first, .border = right, .bottom = right};
      break;
    case Shade::kLitBottomLeft:
      edges = {.top = left, .border = left, .bottom = but_last};
      break;
    case Shade::kFlat:
      return;
  }
  const int shade = ShadeAttribute(attr);
  auto redraw = [&](int at_row, const std::string& text, const Piece& piece) {
    kit.PrintAt({.row = at_row, .col = piece.col},
                text.substr(static_cast<std::size_t>(piece.col - col), piece.length), shade);
  };
  redraw(row, top, edges.top);
  for (int r = row + 1; r < bottom_row; ++r) {
    redraw(r, middle, edges.border);
  }
  redraw(bottom_row, bottom, edges.bottom);
}

}  // namespace vh::frames
