// The pick list and the entry field in a real terminal: the demo program
// runs in tmux, keys and an xterm mouse click go in as a person's would, and
// the pane's text and colours are read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/pane.h"
#include "support/tmux_session.h"

namespace vh::test {
namespace {

// Light grey in the terminal's colour numbers, and yellow (bright, or brown
// drawn bold) for the highlight.
bool IsYellow(const PaneCell& c) {
  return c.fg == 11 || (c.fg == 3 && c.bold);
}

// Waits up to five seconds for the bar to be on the cell at `row`, `col`
// (0-based) of the pane.
void WaitForBarAt(TmuxSession& tmux, std::size_t row, std::size_t col) {
  WaitUntil([&] {
    const std::vector<PaneRow> pane = tmux.CapturePane();
    return pane.size() > row && pane[row].size() > col && IsYellow(pane[row][col]);
  });
}

TEST(DialogTerminalTest, PickByKeysAndMouseThenEditAField) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::string result_file =
      ::testing::TempDir() + "dialog_demo_" + std::to_string(getpid()) + ".txt";
  std::remove(result_file.c_str());
  TmuxSession tmux(ProgramCommand(DIALOG_DEMO) + " " + ShellQuote(result_file));
  ASSERT_TRUE(tmux.WaitFor("PickList")) << tmux.Capture();

  // Five items: window at column 22, items at columns 27 to 38, buttons at 44.
  const std::string text = tmux.Capture();
  EXPECT_EQ(CaptureLine(text, 5).substr(0, 21), std::string(21, ' '));
  EXPECT_EQ(CaptureLine(text, 5).find("┌───────────── PickList ───────────┐"), 21u) << text;
  EXPECT_NE(CaptureLine(text, 11).find("│ SECOND       █   │   OK   │"), std::string::npos) << text;
  EXPECT_NE(CaptureLine(text, 17).find("│ Cancel │"), std::string::npos) << text;

  auto pane = tmux.CapturePane();
  ASSERT_GE(pane.size(), 13u);
  EXPECT_TRUE(IsYellow(pane[9][26])) << "the bar on the first item";
  EXPECT_EQ(pane[9][26].text, "F");
  EXPECT_EQ(pane[10][26].bg, 7) << "the other items in black on light grey";
  EXPECT_EQ(pane[10][26].fg, 0);

  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("SECOND"));
  WaitForBarAt(tmux, 10, 26);
  pane = tmux.CapturePane();
  EXPECT_TRUE(IsYellow(pane[10][26])) << "Down moves the bar to SECOND";
  EXPECT_FALSE(IsYellow(pane[9][26]));

  // A click on THIRD (row 12) moves the bar there; a second click picks it.
  tmux.SendRaw("\x1b[<0;30;12M\x1b[<0;30;12m");
  WaitForBarAt(tmux, 11, 26);
  pane = tmux.CapturePane();
  EXPECT_TRUE(IsYellow(pane[11][26])) << "the click moved the bar to THIRD";
  EXPECT_FALSE(IsYellow(pane[10][26]));
  tmux.SendRaw("\x1b[<0;30;12M\x1b[<0;30;12m");

  // The entry field on row 22: End, a few letters, Backspace, Enter.
  ASSERT_TRUE(tmux.WaitFor("NOW I NEED THE NAME")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitFor("Gullmere"));
  tmux.SendKeys({"End"});
  tmux.SendText(" BBSX");
  tmux.SendKeys({"BSpace"});
  ASSERT_TRUE(tmux.WaitFor("Gullmere BBS ")) << tmux.Capture();
  pane = tmux.CapturePane();
  EXPECT_EQ(pane[21][0].bg, 7) << "the field in black on light grey";
  EXPECT_EQ(pane[21][79].bg, 7) << "all 80 columns of it";
  tmux.SendKeys({"Enter"});

  std::string result;
  WaitUntil([&] {
    std::ifstream in(result_file);
    std::getline(in, result);
    return !result.empty();
  });
  EXPECT_EQ(result, "picked 2 mouse yes ended by Enter text [Gullmere BBS]");
  std::remove(result_file.c_str());
}

}  // namespace
}  // namespace vh::test
