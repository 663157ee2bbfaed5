// The built program in a real terminal: tmux -u with TERM=tmux-256color.
#include <gtest/gtest.h>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

class ProgramInTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "");
  }
  std::unique_ptr<TmuxSession> Start(const std::string& args, int width = 80, int height = 25) {
    TmuxSession::Options options;
    options.width = width;
    options.height = height;
    options.cwd = dir_.path();
    options.env = {{"HELP", std::string(VESPHOLO_SOURCE_DIR) + "/data/help"},
                   {"SHELL", "/bin/sh"},
                   {"PS1", "sysop-shell> "}};
    return std::make_unique<TmuxSession>(ShellQuote(VESPHOLO_BINARY_PATH) + " " + args, options);
  }

  TempDir dir_;
};

TEST_F(ProgramInTerminalTest, DayWithoutCallsShowsTitleAndNoCallsWindows) {
  dir_.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(2), DaysAgoText(3)));
  auto tmux = Start("vespholo.cfg");
  ASSERT_TRUE(tmux->WaitFor("gotta exit back to DOS!")) << tmux->Capture();
  const std::string screen = tmux->Capture();
  EXPECT_NE(screen.find("WILDCAT VESPERHOLLOW  VERSION 2.00"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Well, it doesn't seem that anyone is"), std::string::npos);
  // The kit's frame style 3 around the windows.
  EXPECT_NE(screen.find("╒═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╘═"), std::string::npos) << screen;
  // Cyan text (attribute 3) on black.
  EXPECT_NE(tmux->CaptureEscapes().find("36"), std::string::npos);
  const std::vector<vh::test::PaneRow> pane = tmux->CapturePane();
  auto colours_of = [&](std::string_view text) {
    for (const vh::test::PaneRow& row : pane) {
      if (const std::size_t at = vh::test::FindInRow(row, text); at != std::string::npos) {
        return vh::test::SgrColours(row[at]);
      }
    }
    return std::string("not on the screen");
  };
  EXPECT_EQ(colours_of("WILDCAT VESPERHOLLOW"), "36/40");
  EXPECT_EQ(colours_of("gotta exit back to DOS!"), "36/40");
  ASSERT_TRUE(tmux->WaitFor("Thank you for trying VESPHOLLER 2.00", 8000)) << tmux->Capture();
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
}

TEST_F(ProgramInTerminalTest, FailureShowsTheErrorScreenThenTheCauseOnTheRestoredTerminal) {
  auto tmux = Start("missing.cfg");
  ASSERT_TRUE(tmux->WaitFor("An Error Has Occured, it is most")) << tmux->Capture();
  EXPECT_NE(tmux->Capture().find("RETURNING TO DOS!"), std::string::npos);
  EXPECT_EQ(tmux->WaitForExit(10000), 1);
  const std::string after = tmux->Capture();
  EXPECT_NE(after.find("vespholo: cannot open configuration file \"missing.cfg\": No such file"),
            std::string::npos)
      << after;
  EXPECT_EQ(after.find("RETURNING TO DOS!"), std::string::npos) << "screen not restored";
}

TEST_F(ProgramInTerminalTest, BulletinRunShowsTheExitScreenAndWritesTheBulletin) {
  auto tmux = Start("vespholo.cfg");
  ASSERT_TRUE(tmux->WaitFor("Thank you for trying VESPHOLLER 2.00")) << tmux->Capture();
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("MARY JONES"), std::string::npos);
}

TEST_F(ProgramInTerminalTest, SmallTerminalRunsWithoutScreens) {
  auto tmux = Start("vespholo.cfg", 70, 20);
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  EXPECT_NE(tmux->Capture().find("vespholo: terminal smaller than 80 x 25: screens skipped"),
            std::string::npos)
      << tmux->Capture();
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("MARY JONES"), std::string::npos);
}

TEST_F(ProgramInTerminalTest, SetupOnASmallTerminalSaysSoAndEscapeLeaves) {
  auto tmux = Start("setup", 70, 20);
  ASSERT_TRUE(tmux->WaitFor("80")) << tmux->Capture();
  EXPECT_NE(tmux->Capture().find("25"), std::string::npos);
  tmux->SendKeys({"Escape"});
  EXPECT_EQ(tmux->WaitForExit(5000), 2);
}

TEST_F(ProgramInTerminalTest, SetupWalksThroughTheThreeDialogsWithHelp) {
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  EXPECT_NE(tmux->Capture().find("MAIN MENU"), std::string::npos);
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
  EXPECT_NE(tmux->Capture().find("C:\\WC30\\DISP\\HELLO1.BBS"), std::string::npos);
  tmux->SendKeys({"C-End"});
  tmux->SendText("/srv/bbs/hello1.bbs");
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux->Capture();
  tmux->SendKeys({"F1"});
  ASSERT_TRUE(tmux->WaitFor("THE NAME OF YOUR BBS")) << tmux->Capture();
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux->Capture();
  tmux->SendKeys({"C-End"});
  tmux->SendText("Joe's Place, Inc.");
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("I need the path to your activity log:")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("Thank you for trying VESPHOLLER 2.00")) << tmux->Capture();
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  std::string name = "\"Joe's Place, Inc.\"";
  name.resize(140, ' ');
  std::string bulletin = "/srv/bbs/hello1.bbs";
  bulletin.resize(140, ' ');
  std::string log = "C:\\WC30\\ACTIVITY.001";
  log.resize(140, ' ');
  EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg"),
            "----RESERVED---\r\n" + bulletin + "\r\n" + log + "\r\n" + name + "\r\n");
}

TEST_F(ProgramInTerminalTest, SetupDefaultsAreWrittenPaddedAndReadBackWithoutPadding) {
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux->Capture();
  tmux->SendKeys({"Up"});  // back to the first dialog, then on again
  ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("I need the path to your activity log:")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  auto padded = [](std::string value) {
    value.resize(140, ' ');
    return value + "\r\n";
  };
  EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg"),
            "----RESERVED---\r\n" + padded("C:\\WC30\\DISP\\HELLO1.BBS") +
                padded("C:\\WC30\\ACTIVITY.001") + padded("Gullmere"));
  // A bulletin run reads the values back without their padding.
  const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vespholo: the bulletin path \"C:\\WC30\\DISP\\HELLO1.BBS\" looks like a DOS path; "
            "give the Linux path of the file\n");
}

TEST_F(ProgramInTerminalTest, SetupEscapeInADialogRestartsAndWritesNothing) {
  auto tmux = Start("SETUP");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
  tmux->SendKeys({"Enter", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("I need the path to your activity log:")) << tmux->Capture();
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
  tmux->SendKeys({"Escape"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg").find("C:\\WC30\\ACTIVITY.001"), std::string::npos)
      << "the fixture's own configuration stays";
}

TEST_F(ProgramInTerminalTest, ShellToDosAndBack) {
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("SHELL TO DOS")) << tmux->Capture();
  tmux->SendKeys({"Down", "Down", "Enter"});
  // The shell runs on the normal screen; leave a mark and come back.
  ASSERT_TRUE(tmux->WaitFor("sysop-shell> ")) << tmux->Capture();
  tmux->SendText("echo shell-was-here-$((6*7))");
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("shell-was-here-42")) << tmux->Capture();
  tmux->SendText("exit");
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
  EXPECT_EQ(tmux->Capture().find("shell-was-here"), std::string::npos) << "menu redrawn";
  tmux->SendKeys({"Escape"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
}

}  // namespace
}  // namespace vh::testing
