// The pane reader the terminal tests judge colours by: a wrong reading here
// would let a wrong colour on the screen pass.
#include "support/pane.h"

#include <gtest/gtest.h>

namespace vh::test {
namespace {

// Each case runs one capture through ColoursAt and FindInRow, so the colours and the column of the
// same text are checked together.
TEST(PaneTest, ColoursFollowTheSgrSequencesOfACapture) {
  constexpr std::size_t kNone = std::string::npos;
  // `colours` reads foreground/background plus any attributes, with 39/49 as the default pair.
  // `row` counts from 1 and `column` counts cells from 0.
  struct Case {
    const char* what;
    const char* capture;
    int row;
    const char* text;
    const char* colours;
    std::size_t column;
  };
  // Columns are cells, not bytes: between the two shifts l, q and k take cells 0 to 2 and the
  // space takes 3, so A stands at 4. In the true colour case the 1;2;3 must not be read as
  // attributes, while the 41 after them still counts.
  const Case kCases[] = {
      {"separate foreground and background", "\x1B[97m\x1B[44m│ x", 1, "x", "97/44", 2},
      {"several numbers in one sequence", "\x1B[1;33;41mX", 1, "X", "33/41+bold", 0},
      {"an empty sequence resets", "\x1B[31;5mA\x1B[mB", 1, "B", "39/49", 1},
      {"bold, blink and reverse each end", "\x1B[1;5;7mA\x1B[22;25;27mB", 1, "A",
       "39/49+bold+blink+reverse", 0},
      {"...and once ended are off", "\x1B[1;5;7mA\x1B[22;25;27mB", 1, "B", "39/49", 1},
      {"the default colours back", "\x1B[93;44mA\x1B[39;49mB", 1, "B", "39/49", 1},
      {"bright backgrounds", "\x1B[100mA", 1, "A", "39/100", 0},
      {"palette colours", "\x1B[38;5;208;48;5;17mX", 1, "X", "38;5;208/48;5;17", 0},
      {"a true colour is passed over", "\x1B[38;2;1;2;3;41mX", 1, "X", "39/41", 0},
      {"the pen carries over a line end", "\x1B[31mA\nB", 2, "B", "31/49", 0},
      {"other sequences take no cell", "\x1B[2J\x1B[1;1H\x1B(0A", 1, "A", "39/49", 0},
      {"line-drawing shifts take no cell", "\x0Elqk\x0F A", 1, "A", "39/49", 4},
      {"a character of several bytes is one cell", "☺♥▓x", 1, "x", "39/49", 3},
      {"text of several characters", "ab\x1B[32m☺♥▓", 1, "☺♥", "32/49", 2},
      {"text on another line is not found", "A\nB", 1, "B", "", kNone},
      {"a line past the end", "A\n", 3, "A", "", kNone},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ColoursAt(c.capture, c.row, c.text), c.colours) << c.what;
    const std::vector<PaneRow> pane = ParsePane(c.capture);
    // A capture of "A\n" has two rows, so asking for row 3 must give kNone without indexing the
    // vector.
    const std::size_t column =
        static_cast<std::size_t>(c.row) <= pane.size() ? FindInRow(pane[c.row - 1], c.text) : kNone;
    EXPECT_EQ(column, c.column) << c.what;
  }
}

TEST(PaneTest, RowsHoldOneCellPerCharacter) {
  const std::vector<PaneRow> pane = ParsePane("\x1B[36mab\n\x1B[1m┌─┐\n");
  // The sizes are asserted rather than expected because the lines below index into these rows.
  ASSERT_EQ(pane.size(), 3u) << "a row after the last line end, empty";
  ASSERT_EQ(pane[0].size(), 2u);
  ASSERT_EQ(pane[1].size(), 3u);
  EXPECT_TRUE(pane[2].empty());
  EXPECT_EQ(pane[1][1].text, "─");
  // SGR 36 is held as 6, and it was set on the row before. Bold came after the line end, so it
  // must not reach back to pane[0].
  EXPECT_EQ(pane[1][1].fg, 6);
  EXPECT_TRUE(pane[1][1].bold);
  EXPECT_FALSE(pane[0][0].bold);
}

TEST(PaneTest, CaptureLineCountsFromOne) {
  EXPECT_EQ(CaptureLine("one\ntwo\n", 1), "one");
  EXPECT_EQ(CaptureLine("one\ntwo\n", 2), "two");
  EXPECT_EQ(CaptureLine("one\ntwo\n", 3), "");
}

}  // namespace
}  // namespace vh::test
