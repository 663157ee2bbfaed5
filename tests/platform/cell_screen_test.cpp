/*
 * Writes three cells, at corners and near an edge, and checks that the text, raw byte and
 * attribute views of the screen agree on them, with rows and columns counted from 1.
 */
#include "platform/display/cell_screen.h"

#include <gtest/gtest.h>

namespace vh::display {
namespace {

TEST(CellScreenTest, SnapshotsShowGlyphsAndAttributes) {
  CellScreen screen;
  screen.At(1, 1) = {0x01, 0x1F};
  screen.At(1, 80) = {0xB2, 0x70};
  screen.At(25, 2) = {'x', 0x8E};
  const std::string text = screen.TextSnapshot();
  EXPECT_EQ(text.substr(0, text.find('\n')), "☺" + std::string(78, ' ') + "▓");
  EXPECT_EQ(screen.TextRow(25), " x" + std::string(78, ' '));
  EXPECT_EQ(screen.RowBytes(1), "\x01" + std::string(78, ' ') + "\xB2");
  std::string row1 = "1F";
  for (int col = 2; col < 80; ++col) {
    row1 += "07";
  }
  EXPECT_EQ(screen.AttrSnapshot(1, 1), row1 + "70\n");
  EXPECT_EQ(screen.AttrSnapshot(25, 25).substr(0, 6), "078E07");
  // 25 rows of 80 cells at two digits each, plus a newline per row: 25 * (160 + 1) = 4025.
  EXPECT_EQ(screen.AttrSnapshot().size(), 25u * 161u);
}

}  // namespace
}  // namespace vh::display
