#include "frames/draw_frame.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vh::frames {

int ShadeAttribute(int attr) {
  constexpr int kBrightWhiteOnGrey = 0x7F;
  return attr == kBlackOnGrey ? kBrightWhiteOnGrey : (attr | 7);
}

namespace {

// A frame's three kinds of row, each as wide as the frame.
struct FrameRows {
  std::string top;
  std::string middle;
  std::string bottom;
};

FrameRows RowsOf(kit::Line line, int width) {
  const kit::FrameGlyphs g = kit::GlyphsOf(line);
  auto glyph = [](std::uint8_t code) { return static_cast<char>(code); };
  const auto inner = static_cast<std::size_t>(width - 2);
  return {
      .top = glyph(g.top_left) + std::string(inner, glyph(g.horizontal)) + glyph(g.top_right),
      .middle = glyph(g.vertical) + std::string(inner, ' ') + glyph(g.vertical),
      .bottom =
          glyph(g.bottom_left) + std::string(inner, glyph(g.horizontal)) + glyph(g.bottom_right),
  };
}

// A piece of a row: its first column, counted from the frame's left
// border, and its length.
struct Piece {
  int offset;
  std::size_t length;
};

// The shaded edges: a piece of the top row, one border cell of each
// middle row (the left or the right one) and a piece of the bottom row.
struct Edges {
  Piece top;
  Piece border;
  Piece bottom;
};

std::optional<Edges> ShadedEdges(Shade shade, int width) {
  const auto last = static_cast<std::size_t>(width - 1);
  const Piece left{.offset = 0, .length = 1};
  const Piece right{.offset = width - 1, .length = 1};
  const Piece but_last{.offset = 0, .length = last};
  const Piece but_first{.offset = 1, .length = last};
  switch (shade) {
    case Shade::kRaised:  // light from the top left
      return Edges{.top = but_last, .border = left, .bottom = left};
    case Shade::kSunken:  // light on the bottom right
      return Edges{.top = right, .border = right, .bottom = but_first};
    case Shade::kLitTopRight:
      return Edges{.top = but_first, .border = right, .bottom = right};
    case Shade::kLitBottomLeft:
      return Edges{.top = left, .border = left, .bottom = but_last};
    case Shade::kFlat:
      break;
  }
  return std::nullopt;
}

// Draws each row of the frame, or only the given piece of each, in attr.
void DrawRows(kit::Kit& kit,
              const kit::Area& area,
              const FrameRows& rows,
              const std::optional<Edges>& pieces,
              int attr) {
  const auto draw = [&](int row, const std::string& text, const Piece& piece) {
    kit.PrintAt({.row = row, .col = area.left + piece.offset},
                text.substr(static_cast<std::size_t>(piece.offset), piece.length), attr);
  };
  const Piece whole{.offset = 0, .length = rows.top.size()};
  const int bottom_row = area.top + area.height - 1;
  draw(area.top, rows.top, pieces ? pieces->top : whole);
  for (int row = area.top + 1; row < bottom_row; ++row) {
    draw(row, rows.middle, pieces ? pieces->border : whole);
  }
  draw(bottom_row, rows.bottom, pieces ? pieces->bottom : whole);
}

}  // namespace

void DrawFrame(kit::Kit& kit, const kit::Area& area, const FrameStyle& style, int attr) {
  if (area.width <= 2 || area.height <= 1) {
    return;
  }
  const FrameRows rows = RowsOf(style.line, area.width);
  DrawRows(kit, area, rows, std::nullopt, attr);
  if (const std::optional<Edges> edges = ShadedEdges(style.shade, area.width)) {
    DrawRows(kit, area, rows, edges, ShadeAttribute(attr));
  }
}

}  // namespace vh::frames
