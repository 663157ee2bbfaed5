/*
 * Draws frames in each line style and shade over a prepared patch of screen and compares the
 * result, cell by cell, with pictures laid out in a table. One helper reads back the glyphs and
 * another the attributes, both for the same rectangle, so a wrong character and a wrong colour are
 * reported apart. The last test takes the rule for the shade attribute by itself, without a
 * screen.
 */
#include "frames/draw_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/utf8.h"

namespace vh::frames {
namespace {

using kit::Line;

// Columns col..col+width-1 of each snapshot line from top to bottom; the
// text snapshot is UTF-8, so it is cut by code points.
std::vector<std::string> TextRegion(const display::CellScreen& screen,
                                    int top,
                                    int bottom,
                                    int col,
                                    int width) {
  // Each cell's byte is converted by itself, so a row of 12 cells gives 12 characters but often
  // more than 12 bytes. Both top and bottom are included, and rows and columns count from 1.
  std::vector<std::string> rows;
  for (int r = top; r <= bottom; ++r) {
    std::string row;
    for (int c = col; c < col + width; ++c) {
      row += Utf8(display::Cp437ToUnicode(screen.At(r, c).glyph));
    }
    rows.push_back(row);
  }
  return rows;
}

// Cuts the same rectangle out of the attribute snapshot, which has two hexadecimal digits a cell.
// Column col therefore starts (col - 1) * 2 characters into its line: column 1 is at 0, and a
// width of 12 takes 24 digits.
std::vector<std::string> AttrRegion(const display::CellScreen& screen,
                                    int top,
                                    int bottom,
                                    int col,
                                    int width) {
  std::vector<std::string> rows;
  const std::string snap = screen.AttrSnapshot(top, bottom);
  // Steps from line to line by way of the newline that ends each one. The loop needs that newline
  // after the last row as well: there the step lands on snap.size() and ends it, while a failed
  // search would give npos, and npos + 1 wraps round to 0, the first row again.
  for (std::size_t at = 0; at < snap.size(); at = snap.find('\n', at) + 1) {
    rows.push_back(snap.substr(at + static_cast<std::size_t>(col - 1) * 2,
                               static_cast<std::size_t>(width) * 2));
  }
  return rows;
}

// One frame to draw and the picture it must leave. The table mixes plain styles with edge cases:
// sizes too small to draw, a frame without a line, and a negative attribute.
struct FrameCase {
  const char* name;
  // Both sizes count the border. Height 2 is the two border rows with nothing between them, and
  // width 3 leaves one column inside; a width of 2 or a height of 1 is expected to draw nothing.
  int height, width;
  FrameStyle style;
  // Given to the whole frame, inside included; a shaded frame has part of its border in
  // ShadeAttribute(attr) instead. With -1 the glyphs change but each cell keeps the attribute it
  // had.
  int attr;
  std::vector<std::string> text;   // rows 1..5, columns 1..12 (the frame at row 2, column 2)
  // Shading shows only here, since a shaded frame has the same glyphs as a flat one. Each string
  // is 24 digits for 12 cells.
  std::vector<std::string> attrs;  // the same cells' attributes
};

// The region starts out as dots in attribute 44h, so any cell a frame
// leaves alone shows.
const FrameCase kCases[] = {
    {"single, flat",
     3,
     5,
     {Line::kSingle, Shade::kFlat},
     0x07,
     {"............", ".┌───┐......", ".│   │......", ".└───┘......", "............"},
     {"444444444444444444444444", "440707070707444444444444", "440707070707444444444444",
      "440707070707444444444444", "444444444444444444444444"}},
    {"double",
     3,
     4,
     {Line::kDouble, Shade::kFlat},
     0x07,
     {"............", ".╔══╗.......", ".║  ║.......", ".╚══╝.......", "............"},
     {"444444444444444444444444", "440707070744444444444444", "440707070744444444444444",
      "440707070744444444444444", "444444444444444444444444"}},
    {"double sides",
     4,
     4,
     {Line::kDoubleSides, Shade::kFlat},
     0x07,
     {"............", ".╓──╖.......", ".║  ║.......", ".║  ║.......", ".╙──╜......."},
     {"444444444444444444444444", "440707070744444444444444", "440707070744444444444444",
      "440707070744444444444444", "440707070744444444444444"}},
    {"double top and bottom",
     3,
     4,
     {Line::kDoubleTopAndBottom, Shade::kFlat},
     0x07,
     {"............", ".╒══╕.......", ".│  │.......", ".╘══╛.......", "............"},
     {"444444444444444444444444", "440707070744444444444444", "440707070744444444444444",
      "440707070744444444444444", "444444444444444444444444"}},
    {"no line is a blank rectangle, unshaded",
     3,
     5,
     {Line::kNone, Shade::kFlat},
     0x70,
     {"............", ".     ......", ".     ......", ".     ......", "............"},
     {"444444444444444444444444", "447070707070444444444444", "447070707070444444444444",
      "447070707070444444444444", "444444444444444444444444"}},
    {"raised in 112 is lit in 127",
     3,
     10,
     {Line::kSingle, Shade::kRaised},
     112,
     {"............", ".┌────────┐.", ".│        │.", ".└────────┘.", "............"},
     {"444444444444444444444444", "447F7F7F7F7F7F7F7F7F7044", "447F70707070707070707044",
      "447F70707070707070707044", "444444444444444444444444"}},
    {"sunken in 112 is lit in 127",
     3,
     10,
     {Line::kSingle, Shade::kSunken},
     112,
     {"............", ".┌────────┐.", ".│        │.", ".└────────┘.", "............"},
     {"444444444444444444444444", "447070707070707070707F44", "447070707070707070707F44",
      "44707F7F7F7F7F7F7F7F7F44", "444444444444444444444444"}},
    {"lit top right: top from the second cell, right border, bottom-right corner",
     4,
     5,
     {Line::kSingle, Shade::kLitTopRight},
     0x10,
     {"............", ".┌───┐......", ".│   │......", ".│   │......", ".└───┘......"},
     {"444444444444444444444444", "441017171717444444444444", "441010101017444444444444",
      "441010101017444444444444", "441010101017444444444444"}},
    {"lit bottom left: top-left corner, left border, bottom up to the corner",
     4,
     5,
     {Line::kSingle, Shade::kLitBottomLeft},
     0x10,
     {"............", ".┌───┐......", ".│   │......", ".│   │......", ".└───┘......"},
     {"444444444444444444444444", "441710101010444444444444", "441710101010444444444444",
      "441710101010444444444444", "441717171710444444444444"}},
    {"flat in 10h shows no cell in the shade attribute",
     3,
     5,
     {Line::kSingle, Shade::kFlat},
     0x10,
     {"............", ".┌───┐......", ".│   │......", ".└───┘......", "............"},
     {"444444444444444444444444", "441010101010444444444444", "441010101010444444444444",
      "441010101010444444444444", "444444444444444444444444"}},
    {"width 3 and height 2: two rows, one of each glyph",
     2,
     3,
     {Line::kSingle, Shade::kFlat},
     0x07,
     {"............", ".┌─┐........", ".└─┘........", "............", "............"},
     {"444444444444444444444444", "440707074444444444444444", "440707074444444444444444",
      "444444444444444444444444", "444444444444444444444444"}},
    {"width 2 draws nothing",
     3,
     2,
     {Line::kSingle, Shade::kFlat},
     0x07,
     {"............", "............", "............", "............", "............"},
     {"444444444444444444444444", "444444444444444444444444", "444444444444444444444444",
      "444444444444444444444444", "444444444444444444444444"}},
    {"height 1 draws nothing",
     1,
     5,
     {Line::kSingle, Shade::kFlat},
     0x07,
     {"............", "............", "............", "............", "............"},
     {"444444444444444444444444", "444444444444444444444444", "444444444444444444444444",
      "444444444444444444444444", "444444444444444444444444"}},
    {"double and sunken: the shaded cells keep the double line's glyphs",
     3,
     5,
     {Line::kDouble, Shade::kSunken},
     0x10,
     {"............", ".╔═══╗......", ".║   ║......", ".╚═══╝......", "............"},
     {"444444444444444444444444", "441010101017444444444444", "441010101017444444444444",
      "441017171717444444444444", "444444444444444444444444"}},
    {"a negative attribute keeps the colours",
     3,
     5,
     {Line::kSingle, Shade::kRaised},
     -1,
     {"............", ".┌───┐......", ".│   │......", ".└───┘......", "............"},
     {"444444444444444444444444", "444444444444444444444444", "444444444444444444444444",
      "444444444444444444444444", "444444444444444444444444"}},
};

// To follow one case, take the raised frame in 112, 3 high and 10 wide. Its top row reads 44, nine
// times 7F, 70, 44: the top border is lit up to the cell before the right corner, which stays 70.
// The two rows below have 7F in their first frame cell only, so the left border is lit down to the
// bottom corner. The sunken frame lights exactly the border cells that the raised one leaves.
TEST(DrawFrameTest, StylesShadesAndSizes) {
  for (const FrameCase& c : kCases) {
    // Each case gets a new back end and kit, so nothing drawn by an earlier case can fill a gap in
    // this one.
    terminal::HeadlessBackend backend;
    kit::Kit kit(backend);
    // The patch covers the largest frames of the table: from row 2, column 2, a height of 4 ends
    // at row 5 and a width of 10 at column 11. Row 1 and columns 1 and 12 stay outside every frame
    // and must come back as dots.
    for (int r = 1; r <= 5; ++r) {
      kit.PrintAt({.row = r, .col = 1}, "............", 0x44);
    }
    // The inside is expected to turn blank, so a dot left within the border is a failure, just as
    // a blank outside it is.
    DrawFrame(kit, {.top = 2, .left = 2, .height = c.height, .width = c.width}, c.style, c.attr);
    EXPECT_EQ(TextRegion(kit.screen(), 1, 5, 1, 12), c.text) << c.name;
    EXPECT_EQ(AttrRegion(kit.screen(), 1, 5, 1, 12), c.attrs) << c.name;
  }
}

TEST(DrawFrameTest, ShadeAttribute) {
  // The other values here equal the attribute with its low three bits set. By that rule 0x70 would
  // give 0x77, the same colour for foreground and background, so 112 is expected to give 0x7F
  // instead.
  EXPECT_EQ(ShadeAttribute(112), 127);
  EXPECT_EQ(ShadeAttribute(7), 7) << "light grey on black does not show the shading";
  EXPECT_EQ(ShadeAttribute(0x10), 0x17);
  // The bright bit of the foreground survives: 0x1E with the low three bits set is 0x1F, where
  // 0x10 gives only 0x17.
  EXPECT_EQ(ShadeAttribute(0x1E), 0x1F);
  EXPECT_EQ(ShadeAttribute(0x71), 0x77) << "only 112 itself brightens to white";
}

}  // namespace
}  // namespace vh::frames
