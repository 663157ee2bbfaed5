/*
 * Checks the kit's drawing, effects, keys and mouse against back ends that run without a terminal.
 * Calls on the kit change its cell screen, and the back end supplies scripted input, adds up the
 * time slept and gets the screen whenever it is presented. Most checks fill the screen with a
 * pattern, draw, and compare single cells or whole snapshots. The steps of an effect are seen
 * through on_present, which runs while the effect is under way. Two further back ends drop
 * ordinary presents, to show which calls must reach the screen at once.
 */
#include "platform/kit/kit.h"
#include "platform/kit/display_type.h"
#include "platform/kit/wipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/recording_backend.h"

namespace vh::kit {
namespace {

using display::Cell;
using display::MouseState;
using terminal::HeadlessBackend;

// The back end is declared before the kit that uses it, and so outlives it. That matters because
// the kit still presents a screen from its destructor.
class KitTest : public ::testing::Test {
 protected:
  // The kit shows its last screen when it goes; a test's watcher must not
  // see that after its own variables are gone.
  void TearDown() override { backend_.on_present = nullptr; }

  // A screen in which every cell differs from its neighbours, so a cell
  // restored from the wrong place shows.
  void FillPattern() {
    // Cell (1, 1) gets 'a' + 8 = 'i' and attribute 0x22. Attributes stay within 0x20 to 0x27 and
    // no cell is blank, so none can be mistaken for a window or a shadow, which use other
    // attributes.
    for (int row = 1; row <= display::kRows; ++row) {
      for (int col = 1; col <= display::kCols; ++col) {
        kit_.screen().At(row, col) = {static_cast<std::uint8_t>('a' + (row * 7 + col) % 26),
                                      static_cast<std::uint8_t>(0x20 + (row + col) % 8)};
      }
    }
  }
  const Cell& At(int row, int col) { return kit_.screen().At(row, col); }
  // Covers glyphs and colours in one string, the text of all rows first and the attributes after
  // it.
  std::string Snapshot() { return kit_.screen().TextSnapshot() + kit_.screen().AttrSnapshot(); }

  // Its on_present looks at the screen each time the kit shows it (the
  // steps of the window effects, the passes of the wipe).
  vh::testing::RecordingBackend backend_;
  Kit kit_{backend_};
};

TEST_F(KitTest, WindowAtColumnOneIsPlacedAtColumnTwoWithASolidShadowOnTheLeft) {
  FillPattern();
  const std::string before = Snapshot();
  // These two cells lie just outside the shadow, at its upper and its right end, and must keep
  // their pattern.
  const Cell above_shadow = At(18, 1);
  const Cell past_shadow = At(24, 31);
  ASSERT_TRUE(kit_.OpenWindow({.top = 18, .left = 1, .height = 6, .width = 30},
                              {.attr = 7,
                               .frame = Line::kDoubleTopAndBottom,
                               .shadow = Shadow::kSolidLeft,
                               .grow_delay_ms = 0}));
  // Double top and bottom, single sides.
  EXPECT_EQ(kit_.screen().RowBytes(18).substr(1, 30), "\xD5" + std::string(28, '\xCD') + "\xB8");
  EXPECT_EQ(kit_.screen().RowBytes(20).substr(1, 30), "\xB3" + std::string(28, ' ') + "\xB3");
  EXPECT_EQ(kit_.screen().RowBytes(23).substr(1, 30), "\xD4" + std::string(28, '\xCD') + "\xBE");
  EXPECT_EQ(At(20, 10).attr, 7);
  // The shadow is the window moved one row down and one column left, so it covers column 1 in rows
  // 19 to 24 and row 24 in columns 1 to 30.
  for (int row = 19; row <= 24; ++row) {
    EXPECT_EQ(At(row, 1), (Cell{' ', 7})) << "shadow column, row " << row;
  }
  for (int col = 1; col <= 30; ++col) {
    EXPECT_EQ(At(24, col), (Cell{' ', 7})) << "shadow row, column " << col;
  }
  EXPECT_EQ(At(18, 1), above_shadow);
  EXPECT_EQ(At(24, 31), past_shadow);
  kit_.CloseWindow(0);
  EXPECT_EQ(Snapshot(), before) << "closing restores the window and its shadow";
}

TEST_F(KitTest, SeeThroughShadowKeepsTheCharactersOnTheRight) {
  FillPattern();
  // This is screen row 21, directly below the window's last row, 5 + 16 - 1 = 20; it is kept to
  // compare the characters that show through the shadow.
  const std::string row16 = kit_.screen().RowBytes(21);
  ASSERT_TRUE(kit_.OpenWindow({.top = 5, .left = 14, .height = 16, .width = 51},
                              {.attr = 0x70,
                               .frame = Line::kDoubleSides,
                               .shadow = Shadow::kSeeThroughRight,
                               .grow_delay_ms = 0}));
  // Single top and bottom, double sides.
  EXPECT_EQ(At(5, 14).glyph, 0xD6);
  EXPECT_EQ(At(5, 15).glyph, 0xC4);
  EXPECT_EQ(At(5, 64).glyph, 0xB7);
  EXPECT_EQ(At(6, 14).glyph, 0xBA);
  EXPECT_EQ(At(20, 14).glyph, 0xD3);
  EXPECT_EQ(At(20, 64).glyph, 0xBD);
  // The window ends at column 14 + 51 - 1 = 64, so the shadow stands in column 65. It starts one
  // row below the top, and the row beneath starts one column in from the left.
  for (int row = 6; row <= 21; ++row) {
    EXPECT_EQ(At(row, 65).attr, 8) << "row " << row;
  }
  EXPECT_NE(At(5, 65).attr, 8);
  for (int col = 15; col <= 65; ++col) {
    EXPECT_EQ(At(21, col).attr, 8) << "column " << col;
    EXPECT_EQ(At(21, col).glyph, static_cast<std::uint8_t>(row16[col - 1])) << "column " << col;
  }
  EXPECT_NE(At(21, 14).attr, 8);
}

TEST_F(KitTest, FrameStyles) {
  struct Case {
    Line frame;
    const char* corners_and_lines;  // top left, top, top right, side, bottom left, bottom right
  };
  static constexpr Case kCases[] = {
      {Line::kNone, "      "},
      {Line::kSingle, "\xDA\xC4\xBF\xB3\xC0\xD9"},
      {Line::kDouble, "\xC9\xCD\xBB\xBA\xC8\xBC"},
      {Line::kDoubleTopAndBottom, "\xD5\xCD\xB8\xB3\xD4\xBE"},
      {Line::kDoubleSides, "\xD6\xC4\xB7\xBA\xD3\xBD"},
  };
  // The window covers rows 2 to 5 and columns 3 to 7, and the six cells read are its corners, one
  // piece of its top and one of its left side. Without a frame these cells are blanks, not what
  // lay beneath.
  for (const Case& c : kCases) {
    ASSERT_TRUE(kit_.OpenWindow(
        {.top = 2, .left = 3, .height = 4, .width = 5},
        {.attr = 0x1F, .frame = c.frame, .shadow = Shadow::kNone, .grow_delay_ms = 0}));
    const std::string got{static_cast<char>(At(2, 3).glyph), static_cast<char>(At(2, 4).glyph),
                          static_cast<char>(At(2, 7).glyph), static_cast<char>(At(3, 3).glyph),
                          static_cast<char>(At(5, 3).glyph), static_cast<char>(At(5, 7).glyph)};
    EXPECT_EQ(got, c.corners_and_lines) << "frame line " << static_cast<int>(c.frame);
    kit_.CloseWindow(0);
  }
}

TEST_F(KitTest, WindowReachingTheLastRowOrColumnIsRefused) {
  struct Case {
    int row, col, height, width;
    bool opens;
  };
  // The last row may be at most 24 and the last column at most 79, so a row and a column stay free
  // beyond the window. The shift from column 1 to 2 counts: width 78 ends at 2 + 78 - 1 = 79 and
  // opens, width 79 ends at 80 and does not.
  static constexpr Case kCases[] = {
      {1, 16, 24, 40, true},   // last row 24
      {2, 16, 24, 40, false},  // last row 25
      {1, 41, 6, 39, true},    // last column 79
      {1, 42, 6, 39, false},   // last column 80
      {1, 1, 6, 78, true},     // column 1 taken as 2: last column 79
      {1, 1, 6, 79, false},    // column 1 taken as 2: last column 80
      {20, 70, 10, 40, false}, {0, 10, 5, 5, false}, {5, 10, 0, 5, false},
  };
  for (const Case& c : kCases) {
    FillPattern();
    const std::string before = Snapshot();
    const bool opened =
        kit_.OpenWindow({.top = c.row, .left = c.col, .height = c.height, .width = c.width},
                        {.attr = 0x1F,
                         .frame = Line::kDoubleTopAndBottom,
                         .shadow = Shadow::kSolidLeft,
                         .grow_delay_ms = 0});
    EXPECT_EQ(opened, c.opens) << "window " << c.row << "," << c.col << " " << c.height << "x"
                               << c.width;
    if (opened) {
      kit_.CloseWindow(0);
    }
    // Holds for both outcomes: a refused window must not have drawn, and an opened one must have
    // been taken back completely.
    EXPECT_EQ(Snapshot(), before) << (opened ? "closing did not restore "
                                             : "a refused window drew at ")
                                  << c.row << "," << c.col;
  }
}

TEST_F(KitTest, ClosingInReverseOrderRestoresEachScreen) {
  FillPattern();
  const std::string empty = Snapshot();
  ASSERT_TRUE(kit_.OpenWindow({.top = 1, .left = 16, .height = 6, .width = 40},
                              {.attr = 7,
                               .frame = Line::kDoubleTopAndBottom,
                               .shadow = Shadow::kSolidLeft,
                               .grow_delay_ms = 0}));
  kit_.PrintAt({.row = 2, .col = 18}, "WILDCAT VESPERHOLLOW  VERSION 2.00", 3);
  const std::string one = Snapshot();
  // This window overlaps the first in rows 3 to 6, so what it saves includes part of that window.
  // Closing goes in the reverse order of opening, because each close puts back the screen its own
  // window found.
  ASSERT_TRUE(kit_.OpenWindow({.top = 3, .left = 30, .height = 10, .width = 30},
                              {.attr = 0x70,
                               .frame = Line::kDoubleSides,
                               .shadow = Shadow::kSeeThroughRight,
                               .grow_delay_ms = kEffectStepMs}));
  kit_.CloseWindow(kEffectStepMs);
  EXPECT_EQ(Snapshot(), one);
  kit_.CloseWindow(kEffectStepMs);
  EXPECT_EQ(Snapshot(), empty);
  kit_.CloseWindow(kEffectStepMs);  // none open: nothing
  EXPECT_EQ(Snapshot(), empty);
}

TEST_F(KitTest, ClosingRestoresRingByRingFromTheOutsideIn) {
  FillPattern();
  const Cell outer = At(3, 3);
  ASSERT_TRUE(kit_.OpenWindow(
      {.top = 3, .left = 3, .height = 5, .width = 9},
      {.attr = 0x1F, .frame = Line::kSingle, .shadow = Shadow::kNone, .grow_delay_ms = 0}));
  std::vector<std::pair<bool, bool>> seen;  // (outer ring restored, centre restored)
  const Cell centre = {' ', 0x1F};
  // The handler is set only after the window is open, so it records the steps of the closing
  // alone. The pattern has no attribute 0x1F, so a centre cell that differs from the window's
  // blank has been restored.
  backend_.on_present = [&](display::CellScreen& screen) {
    seen.emplace_back(screen.At(3, 3) == outer, !(screen.At(5, 7) == centre));
  };
  const long slept_before = backend_.slept_ms();
  kit_.CloseWindow(kEffectStepMs);
  // Three rings: two pauses of 20 ms between them.
  EXPECT_EQ(backend_.slept_ms() - slept_before, 40);
  // With height 5 there are three rings, seen at the two pauses between them. Both times the outer
  // ring is back and the centre is not, as the centre goes last and no pause follows it.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::pair(true, false));
  EXPECT_EQ(seen[1], std::pair(true, false));
}

TEST_F(KitTest, OpeningGrowsFromTheCentreWithTheDelayAsked) {
  // -1 stands for "no step seen yet", so the cells are counted, and the centre and corner checked,
  // at the first present only.
  int first_step_cells = -1;
  backend_.on_present = [&](display::CellScreen& screen) {
    if (first_step_cells < 0) {
      first_step_cells = 0;
      for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
          first_step_cells += screen.At(row, col).attr == 0x1F;
        }
      }
      EXPECT_EQ(screen.At(9, 40).attr, 0x1F) << "the centre comes first";
      EXPECT_NE(screen.At(5, 20).attr, 0x1F) << "the corner comes last";
    }
  };
  ASSERT_TRUE(kit_.OpenWindow(
      {.top = 5, .left = 20, .height = 10, .width = 40},
      {.attr = 0x1F, .frame = Line::kDouble, .shadow = Shadow::kNone, .grow_delay_ms = 30}));
  EXPECT_GT(first_step_cells, 0);
  // The whole window is 10 * 40 = 400 cells; fewer at the first step show that it does not appear
  // all at once.
  EXPECT_LT(first_step_cells, 400);
  EXPECT_GT(backend_.slept_ms(), 0);
  // Each step must sleep for the full 30 ms asked for, so the total is a multiple of it however
  // many steps there are.
  EXPECT_EQ(backend_.slept_ms() % 30, 0);
  const long slept = backend_.slept_ms();
  ASSERT_TRUE(kit_.OpenWindow(
      {.top = 5, .left = 20, .height = 10, .width = 40},
      {.attr = 0x1F, .frame = Line::kDouble, .shadow = Shadow::kNone, .grow_delay_ms = 0}));
  EXPECT_EQ(backend_.slept_ms(), slept) << "delay 0 opens at once";
}

TEST_F(KitTest, PrintAtRunsOnAndStopsAtTheLastCell) {
  FillPattern();
  // Columns 78 to 80 take ABC and the rest goes on at the start of row 2. At the end of the screen
  // there is no next row, so of the 5000 letters below only two are drawn.
  kit_.PrintAt({.row = 1, .col = 78}, "ABCDE", 0x1E);
  EXPECT_EQ(kit_.screen().RowBytes(1).substr(77), "ABC");
  EXPECT_EQ(kit_.screen().RowBytes(2).substr(0, 2), "DE");
  EXPECT_EQ(At(2, 2).attr, 0x1E);
  const std::string before = Snapshot();
  kit_.PrintAt({.row = 25, .col = 79}, std::string(5000, 'z'), 0x1E);
  EXPECT_EQ(kit_.screen().RowBytes(25).substr(78), "zz");
  // The pattern is plain ASCII, so each row of the snapshot is 80 bytes and a line end, and row 24
  // starts at 23 * 81. Unchanged, it shows that the overlong text neither scrolled the screen nor
  // wrapped upwards.
  EXPECT_EQ(kit_.screen().RowBytes(24), before.substr(std::size_t{23} * 81, 80));
  kit_.PrintAt({.row = 30, .col = 1}, "off", 0x1E);
  kit_.PrintAt({.row = -3, .col = 1}, "off", 0x1E);
  EXPECT_EQ(kit_.screen().RowBytes(1).substr(0, 3), before.substr(0, 3));
}

TEST_F(KitTest, PrintAtDrawsBytesAsGlyphsAndCanKeepAttributes) {
  FillPattern();
  const std::uint8_t attr = At(10, 5).attr;
  kit_.console().MoveCursor(3, 3);
  // The length is given because the text ends in a NUL that belongs to the 7 bytes. An attribute
  // of -1 changes the characters and leaves the colours.
  kit_.PrintAt({.row = 10, .col = 5}, std::string("\r\n\x1B[2J\0", 7), -1);
  EXPECT_EQ(kit_.screen().RowBytes(10).substr(4, 7), std::string("\r\n\x1B[2J\0", 7));
  EXPECT_EQ(At(10, 5).attr, attr);
  // Printing at a position must not move the console's own cursor, which the output of other code
  // relies on.
  EXPECT_EQ(kit_.console().CursorRow(), 3);
  EXPECT_EQ(kit_.console().CursorCol(), 3);
}

TEST_F(KitTest, FillAttributeIsCutAtTheEdges) {
  FillPattern();
  const std::string text = kit_.screen().TextSnapshot();
  // Rows 24 to 28 and columns 79 to 83 are cut to a 2 by 2 corner. The next call covers -2 to 1
  // both ways, which leaves the single cell (1, 1).
  kit_.FillAttribute({.top = 24, .left = 79, .height = 5, .width = 5}, 0x4E);
  kit_.FillAttribute({.top = -2, .left = -2, .height = 4, .width = 4}, 0x4E);
  EXPECT_EQ(kit_.screen().TextSnapshot(), text);
  // Two digits a cell put column 79 at offset 78 * 2 = 156, so the two last cells and the line end
  // remain.
  EXPECT_EQ(kit_.screen().AttrSnapshot(24, 24).substr(156), "4E4E\n");
  EXPECT_EQ(kit_.screen().AttrSnapshot(25, 25).substr(156), "4E4E\n");
  EXPECT_EQ(kit_.screen().AttrSnapshot(1, 1).substr(0, 2), "4E");
  EXPECT_NE(kit_.screen().AttrSnapshot(1, 1).substr(2, 2), "4E");
  EXPECT_NE(kit_.screen().AttrSnapshot(2, 2).substr(0, 2), "4E");
  EXPECT_NE(kit_.screen().AttrSnapshot(23, 23).substr(156, 2), "4E");
}

TEST_F(KitTest, ScrollArea) {
  constexpr auto kUpward = ScrollDirection::kUp;
  constexpr auto kDownward = ScrollDirection::kDown;
  struct Case {
    ScrollDirection direction;
    int lines;
    const char* rows;  // the rectangle's first column, rows 1..5 (blank " ")
  };
  // Scrolling up by 2 turns ABCDE into CDE and two blank rows. A count of 0 clears the rectangle,
  // and so does one larger than its height of 5.
  static constexpr Case kCases[] = {
      {kUpward, 1, "BCDE "},   {kUpward, 2, "CDE  "}, {kDownward, 1, " ABCD"},
      {kDownward, 3, "   AB"}, {kUpward, 0, "     "}, {kDownward, 0, "     "},
      {kUpward, 9, "     "},
  };
  for (const Case& c : kCases) {
    for (int row = 1; row <= 5; ++row) {
      // Three columns are written but only two are scrolled, so column 12 shows whether the scroll
      // stays within its width; row 6 does the same for the height.
      kit_.PrintAt({.row = row, .col = 10}, std::string(3, static_cast<char>('A' + row - 1)), 7);
    }
    kit_.PrintAt({.row = 6, .col = 10}, "FFF", 7);
    kit_.ScrollArea({.top = 1, .left = 10, .height = 5, .width = 2}, c.direction, c.lines, 0x1F);
    std::string got;
    for (int row = 1; row <= 5; ++row) {
      got += static_cast<char>(At(row, 10).glyph);
      EXPECT_EQ(At(row, 12).glyph, 'A' + row - 1) << "column outside the rectangle";
    }
    EXPECT_EQ(got, c.rows) << "direction " << static_cast<int>(c.direction) << " lines " << c.lines;
    EXPECT_EQ(At(6, 10).glyph, 'F');
  }
  EXPECT_EQ(At(1, 10).attr, 0x1F);
}

TEST_F(KitTest, ScrollAreaIsCutAtTheEdges) {
  kit_.PrintAt({.row = 25, .col = 1}, "bottom", 7);
  // Rows 20 to 40 and columns 70 to 120 are cut to 25 and 80. Going up by 2 moves row 25 to row 23
  // and fills rows 24 and 25 with the new attribute.
  kit_.ScrollArea({.top = 20, .left = 70, .height = 21, .width = 51}, ScrollDirection::kUp, 2,
                  0x1F);
  EXPECT_EQ(At(25, 80).attr, 0x1F);
  EXPECT_EQ(At(23, 80).attr, 7);
  kit_.ScrollArea({.top = 20, .left = 70, .height = 21, .width = 51}, ScrollDirection::kDown, 2,
                  0x4E);
  // Going down by 2 fills rows 20 and 21 and brings row 23, still in attribute 7, back to row 25.
  // The text at the left lies outside the rectangle throughout.
  EXPECT_EQ(At(20, 70).attr, 0x4E);
  EXPECT_EQ(At(25, 80).attr, 7);
  EXPECT_EQ(kit_.screen().RowBytes(25).substr(0, 6), "bottom");
}

TEST_F(KitTest, ProgressBoxOpensOnceShowsTheBarAndCloses) {
  FillPattern();
  const std::string before = Snapshot();
  kit_.OpenProgress("Workin....", 6);
  EXPECT_EQ(kit_.screen().RowBytes(10).substr(14, 50), "\xDA" + std::string(48, '\xC4') + "\xBF");
  EXPECT_EQ(kit_.screen().RowBytes(15).substr(14, 50), "\xC0" + std::string(48, '\xC4') + "\xD9");
  // The inside is 48 columns wide and the text 10, which leaves 19 on each side; the text
  // therefore starts at column 16 + 19 = 35.
  EXPECT_EQ(kit_.screen().RowBytes(11).substr(15, 48),
            std::string(19, ' ') + "Workin...." + std::string(19, ' '));
  EXPECT_EQ(At(11, 35).attr, 6);
  EXPECT_EQ(kit_.screen().RowBytes(16).substr(14, 50), before.substr(15 * 81 + 14, 50))
      << "no shadow below the box";
  kit_.OpenProgress("Other text", 6);
  EXPECT_EQ(kit_.screen().RowBytes(11).substr(34, 10), "Workin....");

  struct Case {
    int percent, filled;
  };
  // The bar has 40 cells and the share is rounded down: 37 % is 14.8 and fills 14, 99 % fills 39,
  // so only 100 % fills it completely. Values below 0 and above 100 count as the nearest limit.
  static constexpr Case kCases[] = {{0, 0},   {2, 0},    {3, 1},    {20, 8}, {37, 14},
                                    {99, 39}, {100, 40}, {150, 40}, {-5, 0}};
  for (const Case& c : kCases) {
    kit_.SetProgress(c.percent);
    for (int col = 20; col <= 59; ++col) {
      const bool bar = col - 20 < c.filled;
      EXPECT_EQ(At(13, col), (bar ? Cell{0xB2, 112} : Cell{' ', 6}))
          << "percent " << c.percent << " column " << col;
    }
    EXPECT_EQ(At(13, 19), (Cell{' ', 6}));
    EXPECT_EQ(At(13, 60), (Cell{' ', 6}));
  }
  kit_.CloseProgress();
  EXPECT_EQ(Snapshot(), before) << "one close takes the one box down: a second open did nothing";
  // Work that goes on reporting after the box is closed must not draw a bar onto the screen
  // beneath.
  kit_.SetProgress(50);
  EXPECT_EQ(Snapshot(), before) << "no bar without a box";
}

// A terminal that draws so many frames a second: within one frame only
// what must be seen at once is shown. It keeps, for each screen it shows,
// how many cells of the meter's bar are filled (-1 without the box).
class OneFrameBackend : public HeadlessBackend {
 public:
  // Dropping the ordinary present stands for a frame that is not due yet.
  void Present(display::CellScreen&) override {}
  void PresentNow(display::CellScreen& screen) override {
    HeadlessBackend::Present(screen);
    int filled = -1;
    // The caption in row 11 tells whether the box is open; without it a count of 0 would look like
    // an open but empty bar.
    if (screen.RowBytes(11).find("Workin....") != std::string::npos) {
      const std::string bar = screen.RowBytes(13);
      // The cast matters where char is signed: 0xB2 as an int would then never equal the stored
      // byte.
      filled = static_cast<int>(std::count(bar.begin(), bar.end(), static_cast<char>(0xB2)));
    }
    shown.push_back(filled);
  }
  std::vector<int> shown;
};

// A day whose scan fits in one frame still shows the meter open and each
// of its steps; a step that shows the same percentage again draws no frame
// of its own (a busy day sets 20 % for every caller).
TEST(KitProgressTest, TheOpenMeterAndEachNewPercentageAreShownAtOnce) {
  OneFrameBackend backend;
  Kit kit(backend);
  kit.OpenProgress("Workin....", 6);
  for (int caller = 0; caller < 3; ++caller) {
    kit.SetProgress(20);
  }
  // Every 10 % adds 4 of the 40 cells. The list below starts with 0 for the opened box, then has a
  // single 8 for the three calls with 20.
  for (int percent = 30; percent <= 100; percent += 10) {
    kit.SetProgress(percent);
  }
  EXPECT_EQ(backend.shown, (std::vector<int>{0, 8, 12, 16, 20, 24, 28, 32, 36, 40}));
}

TEST_F(KitTest, ProgressBoxTextIsCutToFortyAndCentred) {
  // Five of the 45 letters are dropped, and the 40 left have 4 blanks on each side of the 48
  // columns.
  kit_.OpenProgress(std::string(45, 'x'), 0x1F);
  EXPECT_EQ(kit_.screen().RowBytes(11).substr(15, 48),
            std::string(4, ' ') + std::string(40, 'x') + std::string(4, ' '));
}

TEST_F(KitTest, WipeScreenBlanksEveryEighthCellPerPass) {
  FillPattern();
  std::vector<std::string> passes;  // which cells are wiped, before each pass
  backend_.on_present = [&](display::CellScreen& screen) {
    std::string wiped;
    // Eight neighbouring cells stand for the whole screen, since each pass wipes one in eight. Row
    // 3 starts at cell 160, a multiple of 8, so column 1 belongs to the first pass.
    for (int index = 0; index < 8; ++index) {
      wiped += screen.At(3, 1 + index) == Cell{' ', 0} ? 'x' : '.';
    }
    passes.push_back(wiped);
  };
  kit::WipeScreen(kit_, 65, 0);
  // The first entry is the untouched screen; after it the cells go in the order 1, 8, 2, 7, 3, 6,
  // 4, 5, from both ends towards the middle. Eight passes give nine entries.
  EXPECT_EQ(passes,
            (std::vector<std::string>{"........", "x.......", "x......x", "xx.....x", "xx....xx",
                                      "xxx...xx", "xxx..xxx", "xxxx.xxx", "xxxxxxxx"}));
  EXPECT_EQ(backend_.slept_ms(), 8 * 65);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(kit_.screen().RowBytes(row), std::string(80, ' '));
    EXPECT_EQ(kit_.screen().AttrSnapshot(row, row), std::string(160, '0') + "\n");
  }
}

TEST_F(KitTest, KeyWaitingPeeksWithoutTakingTheKey) {
  backend_.ScriptKeys({'a', keys::kUp});
  // Asked twice, because a peek that took the key would let the second call see keys::kUp and the
  // first read miss 'a'.
  EXPECT_TRUE(kit_.KeyWaiting());
  EXPECT_TRUE(kit_.KeyWaiting());
  EXPECT_EQ(kit_.ReadKey(), 'a');
  EXPECT_EQ(kit_.ReadKey(), keys::kUp);
  EXPECT_FALSE(kit_.KeyWaiting());
}

TEST_F(KitTest, ReadKeyShowsTheScreenFirstAndAnEmptyScriptEndsTheWait) {
  // No key is scripted, so the limit turns an endless wait into the ScriptExhausted exception
  // expected below.
  backend_.set_idle_limit(50);
  kit_.PrintAt({.row = 1, .col = 1}, "x", 7);
  EXPECT_THROW(kit_.ReadKey(), terminal::ScriptExhausted);
  EXPECT_FALSE(kit_.screen().dirty());
  EXPECT_GE(backend_.presents(), 1);
}

TEST_F(KitTest, MouseStatusSeesAPressAndItsRelease) {
  backend_.Script(
      {MouseState{true, false, 8 * 21, 8 * 9}, MouseState{false, false, 8 * 21, 8 * 9}});
  // Each call takes one scripted state. The position is in pixels: 8 * 21 = 168 and 8 * 9 = 72.
  EXPECT_EQ(kit_.MouseStatus(), (MouseState{true, false, 168, 72}));
  EXPECT_FALSE(kit_.MouseStatus().left);
  EXPECT_FALSE(kit_.MouseStatus().left) << "the state stays once the script is used up";
}

TEST_F(KitTest, MouseResetSwitchesReportingOnUntilTheStateIsRestored) {
  kit_.MouseSaveState();
  EXPECT_TRUE(kit_.MouseReset());
  EXPECT_TRUE(backend_.mouse_reporting());
  kit_.MouseShow();
  // Shown twice and hidden once further down: the calls do not add up, so a single MouseHide is
  // enough.
  kit_.MouseShow();
  EXPECT_TRUE(kit_.MouseShown());
  ASSERT_TRUE(kit_.OpenWindow({.top = 5, .left = 5, .height = 5, .width = 5},
                              {.attr = 7,
                               .frame = Line::kSingle,
                               .shadow = Shadow::kNone,
                               .grow_delay_ms = kEffectStepMs}));
  kit_.FillAttribute({.top = 1, .left = 1, .height = 2, .width = 2}, 0x70);
  EXPECT_TRUE(kit_.MouseShown()) << "drawing shows the pointer again";
  kit_.MouseHide();
  kit_.ScrollArea({.top = 1, .left = 1, .height = 3, .width = 3}, ScrollDirection::kUp, 1, 7);
  EXPECT_FALSE(kit_.MouseShown()) << "drawing does not show a hidden pointer";
  // Goes back to the state saved before the reset, when neither reporting nor the pointer was on.
  kit_.MouseRestoreState();
  EXPECT_FALSE(backend_.mouse_reporting());
  EXPECT_FALSE(kit_.MouseShown());

  backend_.set_mouse_available(false);
  EXPECT_FALSE(kit_.MouseReset());
  EXPECT_FALSE(backend_.mouse_reporting());
}

TEST_F(KitTest, PointerIsHiddenWhileAWindowIsDrawn) {
  kit_.MouseShow();
  std::vector<bool> shown;
  backend_.on_present = [&](display::CellScreen&) { shown.push_back(kit_.MouseShown()); };
  ASSERT_TRUE(kit_.OpenWindow({.top = 5, .left = 5, .height = 8, .width = 20},
                              {.attr = 7,
                               .frame = Line::kSingle,
                               .shadow = Shadow::kNone,
                               .grow_delay_ms = kEffectStepMs}));
  kit_.CloseWindow(kEffectStepMs);
  // Without any present the count of 0 below would hold for nothing, so the effects must have
  // shown at least one step.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 0);
  EXPECT_TRUE(kit_.MouseShown());
}

TEST_F(KitTest, DisplayTypeAndPausesComeFromTheBackend) {
  EXPECT_EQ(kit::DisplayType(kit_), 0x1008);
  backend_.set_display_code(0x9008);
  EXPECT_EQ(kit::DisplayType(kit_), 0x9008);
  kit_.PrintAt({.row = 1, .col = 1}, "x", 7);
  kit_.Pause(1000);
  kit_.Pause(1300);
  // The pauses are only added up, 1000 + 1300, so the test itself does not wait.
  EXPECT_EQ(backend_.slept_ms(), 2300);
  EXPECT_FALSE(kit_.screen().dirty()) << "a pause shows the screen first";
}

// A back end that, like a terminal drawing its frames at a measured rate,
// holds back every Present: only PresentNow shows the screen.
class FrameHoldingBackend : public HeadlessBackend {
 public:
  // Whatever the kit sends this way is lost, so `shown` changes only when the kit insists on
  // showing the screen.
  void Present(display::CellScreen&) override {}
  void PresentNow(display::CellScreen& screen) override {
    shown = screen.RowBytes(1).substr(0, 5);
    HeadlessBackend::Present(screen);
  }
  std::string shown;  // the start of row 1 as last shown
};

// Whatever a back end holds back, the sysop sees the screen as it stands at
// every pause and every wait for a key or the mouse, and when the kit goes.
TEST(KitFramesTest, PausesWaitsAndTheEndShowTheScreenAFrameRateHeldBack) {
  struct Case {
    const char* what;
    std::function<void(Kit&)> step;
  };
  const Case cases[] = {
      {"a pause", [](Kit& kit) { kit.Pause(10); }},
      {"ReadKey", [](Kit& kit) { kit.ReadKey(); }},
      {"KeyWaiting", [](Kit& kit) { kit.KeyWaiting(); }},
      {"MouseStatus", [](Kit& kit) { kit.MouseStatus(); }},
      {"the kit's end", [](Kit&) {}},
  };
  for (const Case& c : cases) {
    FrameHoldingBackend backend;
    // One key is enough for ReadKey to return; the steps that do not read it leave it in the
    // script.
    backend.ScriptKeys({'k'});
    {
      Kit kit(backend);
      kit.PrintAt({.row = 1, .col = 1}, "SHOWN", 7);
      kit.Flush();
      // Shows that the text has not reached the terminal yet, so that the step that follows must
      // be what brings it there.
      EXPECT_EQ(backend.shown, "") << c.what << ": Flush may be held back";
      c.step(kit);
      // The last case does nothing here, as its present comes from the kit's destructor at the end
      // of the inner block. The back end lives outside that block, so the check after it can still
      // read what was shown.
      if (std::string_view(c.what) != "the kit's end") {
        EXPECT_EQ(backend.shown, "SHOWN") << c.what;
      }
    }
    EXPECT_EQ(backend.shown, "SHOWN") << c.what;
  }
}

}  // namespace
}  // namespace vh::kit
