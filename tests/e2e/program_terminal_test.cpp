// The built program in a real terminal: tmux -u with TERM=tmux-256color.
#include <gtest/gtest.h>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/setup_walks.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

// The fixture gives each test its own scratch board: a log, a configuration and an empty hide
// list. A test starts the program there in a tmux pane, waits for words on the screen, sends keys,
// and at the end checks the exit status and the files left behind. The program draws in its own
// time, so a key or a capture follows a wait for the screen it depends on. The sessions are locals
// of the test bodies and so end before dir_, the directory their programs run in.
class ProgramInTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and the test's body is then not run either, so Start is never
    // reached without tmux.
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    // The dates count back from the day of the run, so the tests that look for MARY JONES in the
    // bulletin do not go stale.
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "");
  }
  // `args` is joined to the command line as it stands, so a blank in it separates arguments.
  std::unique_ptr<TmuxSession> Start(const std::string& args,
                                     int width = 80,
                                     int height = 25,
                                     const std::string& help = VESPHOLO_SOURCE_DIR "/data/help") {
    TmuxSession::Options options;
    options.width = width;
    options.height = height;
    options.cwd = dir_.path();
    // SysopShellAndBack waits for exactly this prompt, so neither the shell nor its prompt may
    // depend on the user's own settings.
    options.env = {{"HELP", help}, {"SHELL", "/bin/sh"}, {"PS1", "sysop-shell> "}};
    return std::make_unique<TmuxSession>(ProgramCommand(VESPHOLO_BINARY_PATH) + " " + args,
                                         options);
  }

  TempDir dir_;
};

TEST_F(ProgramInTerminalTest, DayWithoutCallsShowsTitleAndNoCallsWindows) {
  // Calls two and three days old leave the run nothing to report: it still ends with status 0, but
  // HELLO1.BBS must not appear.
  dir_.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(2), DaysAgoText(3)));
  auto tmux = Start("vespholo.cfg");
  ASSERT_TRUE(tmux->WaitFor("gotta exit back to DOS!")) << tmux->Capture();
  const std::string screen = tmux->Capture();
  EXPECT_NE(screen.find("WILDCAT VESPERHOLLOW  VERSION 2.00"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Well, it doesn't seem that anyone is"), std::string::npos);
  // The program's windows are framed in double top and bottom lines.
  EXPECT_NE(screen.find("╒═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╘═"), std::string::npos) << screen;
  // Cyan text (attribute 3) on black.
  EXPECT_NE(tmux->CaptureEscapes().find("36"), std::string::npos);
  const std::vector<vh::test::PaneRow> pane = tmux->CapturePane();
  // Gives the colours of the first cell of the first row that holds the text. Text that is missing
  // yields words that can't equal "36/40" (cyan 36 on black 40), so the failure message says why.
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
  const std::string screen = tmux->Capture();
  EXPECT_NE(screen.find("RETURNING TO DOS!"), std::string::npos);
  // The cause there was, inside the window under its words.
  EXPECT_EQ(vh::test::CaptureLine(screen, 6).rfind(
                std::string(15, ' ') + "│ cannot open configuration file       │", 0),
            0u)
      << screen;
  // The cause is wrapped to the window: this row has 30 characters of text in 38 columns between
  // the borders, and "directory" goes over to the next. Comparing rfind(..., 0) with 0 means the
  // row must start with this text.
  EXPECT_EQ(vh::test::CaptureLine(screen, 7).rfind(
                std::string(15, ' ') + "│ \"missing.cfg\": No such file or       │", 0),
            0u)
      << screen;
  EXPECT_EQ(tmux->WaitForExit(10000), 1);
  const std::string after = tmux->Capture();
  // With "or directory" the message is 81 columns long, one more than the pane has; the part
  // sought ends at column 68, before the wrap.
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

// At 70 x 20 there is no screen to wait for, so the test goes straight to the exit; the bulletin
// must be written all the same.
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
  // A plain run succeeds without its screens, but setup can't do its work without them, hence
  // status 2 and not 0.
  EXPECT_EQ(tmux->WaitForExit(5000), 2);
}

// Without HELP, and with no HELP directory where it runs, the program
// the build made finds its help beside it, as an installed one does.
TEST_F(ProgramInTerminalTest, F1FindsTheHelpBesideTheBuiltProgram) {
  auto tmux = Start("setup", 80, 25, "");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor(kFirstDialog)) << tmux->Capture();
  tmux->SendKeys({"F1"});
  ASSERT_TRUE(tmux->WaitFor("THE BULLETIN FILE")) << tmux->Capture();
  EXPECT_EQ(tmux->Capture().find("There is no help"), std::string::npos) << tmux->Capture();
  // Each Escape closes one layer, help and then dialog. The waits between them keep a key from
  // reaching the layer before.
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor(kFirstDialog)) << tmux->Capture();
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
}

// The walks the headless setup test takes too, here with real keys.
TEST_F(ProgramInTerminalTest, SetupWalks) {
  // The walks share one directory, so a configuration written by one is what the next starts from;
  // that is why config_before is read anew each time round.
  for (const SetupWalk& walk : SetupWalks()) {
    const std::string config_before = ReadFile(dir_ / "vespholo.cfg");
    auto tmux = Start("setup");
    ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << walk.name << tmux->Capture();
    EXPECT_NE(tmux->Capture().find("MAIN MENU"), std::string::npos) << walk.name;
    for (const SetupStep& step : walk.steps) {
      if (step.kind == SetupStep::Kind::kKey) {
        tmux->SendKeys({step.what});
      } else {
        tmux->SendText(step.what);
      }
      // A step that names no text is not waited for, and the next key follows at once.
      if (!step.then_shows.empty()) {
        ASSERT_TRUE(tmux->WaitFor(step.then_shows)) << walk.name << ", after " << step.what << "\n"
                                                    << tmux->Capture();
      }
    }
    EXPECT_EQ(tmux->WaitForExit(10000), 0) << walk.name;
    // Read only after the exit, when setup can no longer change the file. A walk without `written`
    // must leave it byte for byte as it was.
    EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg"),
              walk.written ? WrittenConfig(*walk.written) : config_before)
        << walk.name;
  }
}

TEST_F(ProgramInTerminalTest, SetupsDefaultsAreReadBackWithoutPadding) {
  dir_.Write("vespholo.cfg",
             WrittenConfig({"C:\\WC30\\DISP\\HELLO1.BBS", "C:\\WC30\\ACTIVITY.001", "Gullmere"}));
  const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  // The whole of stderr is compared, so a blank left over from the field's padding would show up
  // before the closing quote.
  EXPECT_EQ(run.err,
            "vespholo: the bulletin path \"C:\\WC30\\DISP\\HELLO1.BBS\" looks like a DOS path; "
            "give the Linux path of the file\n");
}

TEST_F(ProgramInTerminalTest, SysopShellAndBack) {
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("SHELL TO DOS")) << tmux->Capture();
  tmux->SendKeys({"Down", "Down", "Enter"});
  // The shell runs on the normal screen; leave a mark and come back.
  ASSERT_TRUE(tmux->WaitFor("sysop-shell> ")) << tmux->Capture();
  // The typed line shows $((6*7)) on the screen, so only the shell's output can satisfy the wait
  // for 42.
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
