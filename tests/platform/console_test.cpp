/*
 * Drives the text console against a cell screen and a headless back end held in memory. What is
 * printed, cleared or scrolled is read back from the screen's cells, the cursor from the console
 * or the screen, and the bell from a count in the back end. Rows and columns count from 1.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/terminal/headless/headless_backend.h"

namespace vh::console {
namespace {

using display::CellScreen;
using terminal::HeadlessBackend;

class ConsoleTest : public ::testing::Test {
 protected:
  // The console is built from the screen and the back end, and members are constructed in the
  // order they are declared, so these two must stay above it.
  CellScreen screen_;
  HeadlessBackend backend_;
  Console console_{screen_, backend_};
};

TEST_F(ConsoleTest, ColoursMakeTheAttribute) {
  struct Case {
    int fg, bg, attr;
  };
  // The attribute is background * 16 + foreground, so 4 on 2 gives 0x24. Larger numbers wrap, the
  // foreground at 16 and the background at 8: 17 on 9 becomes 1 on 1, 0x11.
  static constexpr Case kCases[] = {{4, 2, 0x24}, {7, 0, 0x07}, {15, 7, 0x7F},
                                    {0, 7, 0x70}, {1, 0, 0x01}, {17, 9, 0x11}};
  for (const Case& c : kCases) {
    console_.SetColours(c.fg, c.bg);
    EXPECT_EQ(console_.attr(), c.attr) << "foreground " << c.fg << " background " << c.bg;
  }
}

TEST_F(ConsoleTest, ClsBlanksInTheColoursAndHomesTheCursor) {
  // A stray cell and a cursor away from home give the clearing something to undo.
  screen_.At(7, 7) = {'x', 0x1F};
  console_.MoveCursor(10, 10);
  console_.SetColours(4, 2);
  console_.ClearScreen();
  for (int row = 1; row <= display::kRows; ++row) {
    EXPECT_EQ(screen_.RowBytes(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(screen_.AttrSnapshot(7, 7), [] {
    std::string s;
    for (int i = 0; i < 80; ++i) {
      s += "24";
    }
    return s + "\n";
  }());
  EXPECT_EQ(console_.CursorRow(), 1);
  EXPECT_EQ(console_.CursorCol(), 1);
}

TEST_F(ConsoleTest, MoveCursorClampsToTheScreen) {
  console_.MoveCursor(0, 0);
  EXPECT_EQ(std::pair(console_.CursorRow(), console_.CursorCol()), std::pair(1, 1));
  console_.MoveCursor(30, 99);
  EXPECT_EQ(std::pair(console_.CursorRow(), console_.CursorCol()), std::pair(25, 80));
}

TEST_F(ConsoleTest, PrintDrawsControlBytesAsGlyphsAndAdvances) {
  console_.SetColours(0, 7);
  console_.MoveCursor(22, 5);
  // The length is passed because the text holds a zero byte, at which a plain C string would end.
  // All six bytes take a cell each, so the cursor goes from column 5 to 11.
  console_.Print(std::string("a\r\n\x07\0b", 6));
  EXPECT_EQ(screen_.RowBytes(22).substr(4, 6), std::string("a\r\n\x07\0b", 6));
  EXPECT_EQ(screen_.At(22, 5).attr, 0x70);
  EXPECT_EQ(console_.CursorCol(), 11);
  EXPECT_EQ(backend_.bells(), 0);
}

TEST_F(ConsoleTest, PrintWrapsAtColumn80) {
  // A and B fill columns 79 and 80, and C opens row 4, leaving the cursor at its column 2.
  console_.MoveCursor(3, 79);
  console_.Print("ABC");
  EXPECT_EQ(screen_.RowBytes(3).substr(78), "AB");
  EXPECT_EQ(screen_.RowBytes(4).substr(0, 2), "C ");
  EXPECT_EQ(std::pair(console_.CursorRow(), console_.CursorCol()), std::pair(4, 2));
}

TEST_F(ConsoleTest, PrintPastTheLastCellScrollsTheScreenUp) {
  screen_.At(1, 1).glyph = 'T';
  screen_.At(2, 1).glyph = 'S';
  console_.SetColours(7, 1);
  // A and B fill the last two cells. C has no cell left, so all rows move up by one: AB is then
  // found in row 24, and the S from row 2 in row 1.
  console_.MoveCursor(25, 79);
  console_.Print("ABC");
  EXPECT_EQ(screen_.At(1, 1).glyph, 'S');
  EXPECT_EQ(screen_.RowBytes(24).substr(78), "AB");
  EXPECT_EQ(screen_.RowBytes(25), "C" + std::string(79, ' '));
  EXPECT_EQ(screen_.At(25, 80).attr, 0x17);  // the new row is in the current colours
  EXPECT_EQ(std::pair(console_.CursorRow(), console_.CursorCol()), std::pair(25, 2));
}

TEST_F(ConsoleTest, CursorVisibilityAndShapeReachTheScreen) {
  // Clearing the mark first means that the dirty state checked below comes from the two cursor
  // calls.
  screen_.ClearDirty();
  console_.ShowCursor(false);
  console_.CursorShape(1, 12);
  EXPECT_FALSE(screen_.cursor().visible);
  EXPECT_EQ(screen_.cursor().start_line, 1);
  EXPECT_EQ(screen_.cursor().end_line, 12);
  EXPECT_TRUE(screen_.dirty());
}

TEST_F(ConsoleTest, BellRingsTheBackendsBell) {
  console_.Bell();
  console_.Bell();
  EXPECT_EQ(backend_.bells(), 2);
}

}  // namespace
}  // namespace vh::console
