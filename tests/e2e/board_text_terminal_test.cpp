// The board's own text where it reaches the sysop's terminal, in tmux
// (tmux -u, TERM=tmux-256color): a long board name in the statistics'
// title as the viewer shows it, and --check's lines of code page 437 text.
#include <gtest/gtest.h>

#include <string>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

class BoardTextTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
    dir_.Write("noshow.lst", "Ren\x82\r\n");
  }
  std::unique_ptr<TmuxSession> Start(const std::string& command, int width = 80) {
    TmuxSession::Options options;
    options.width = width;
    options.cwd = dir_.path();
    options.env = {{"LC_ALL", "C.UTF-8"}};
    return std::make_unique<TmuxSession>(command, options);
  }
  TempDir dir_;
};

// A name too long for the title bar is cut after its last word that fits.
TEST_F(BoardTextTerminalTest, ALongBoardNameIsCutAfterAWordInTheStatisticsTitle) {
  dir_.Write("vespholo.cfg",
             PaddedConfig("HELLO1.BBS", "ACTIVITY.001",
                          "The Northern Reach Bulletin Board System of Gullmere and Tharnholm"));
  const BinaryResult stats =
      RunBinary(VESPHOLO_STATS_BINARY_PATH, {"--daily", "DAILY.BBS", "vespholo.cfg"}, dir_.path());
  ASSERT_EQ(stats.status, 0) << stats.err;
  auto tmux = Start(ProgramCommand(VESPHOLO_VIEW_BINARY_PATH) + " DAILY.BBS");
  ASSERT_TRUE(tmux->WaitFor("Calls of the last 7 days")) << tmux->Capture();
  const std::string title = vh::test::CaptureLine(tmux->Capture(), 2);
  EXPECT_NE(title.find("■The Northern Reach Bulletin Board System of Gullmere and■"),
            std::string::npos)
      << title;
  tmux->SendKeys({"q"});
  EXPECT_EQ(tmux->WaitForExit(), 0);
}

// The BBS name and the hide list's entry read as their glyphs, as the
// statistics show them; a control byte is still escaped.
TEST_F(BoardTextTerminalTest, CheckShowsCodePage437AsItsGlyphs) {
  dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Caf\x82 \x1b[2JGullmere"));
  auto tmux = Start(ProgramCommand(VESPHOLO_BINARY_PATH) + " --check vespholo.cfg", 200);
  EXPECT_EQ(tmux->WaitForExit(), 0);
  const std::string screen = tmux->Capture();
  EXPECT_NE(screen.find("BBS name: \"Café \\x1B[2JGullmere\""), std::string::npos) << screen;
  EXPECT_NE(screen.find("starts with \"RENé\""), std::string::npos) << screen;
}

}  // namespace
}  // namespace vh::testing
