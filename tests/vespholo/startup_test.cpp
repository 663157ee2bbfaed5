// Whole runs in process, on the headless back end, with the screens caught
// at every pause.
#include "vespholo/startup.h"
#include "platform/terminal/headless/headless_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/system/clock.h"
#include "support/recording_backend.h"
#include "support/sample_log.h"
#include "support/snapshot_lines.h"
#include "support/temp_dir.h"

namespace vh::app {
namespace {

using testing::TempDir;

// Rows and columns count from 1, hence the col - 1. The result is in the screen's own bytes, one
// to a cell, so a border cell compares as \xB3 and not as a UTF-8 character.
std::string Text(const display::CellScreen& screen, int row, int col, int length) {
  return screen.RowBytes(row).substr(col - 1, length);
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the run, as the tests that follow the title and the callers look at
    // screens that are later drawn over.
    backend_.KeepEveryFrame();
    env_.clock = &clock_;
    env_.working_dir = dir_.path();
    dir_.Write("ACTIVITY.001", vh::testing::TwoCallLog("12/03/93", "12/02/93"));
    // An empty list hides nobody, while a missing one is an error as soon as a caller is looked
    // up, so each run needs the file.
    dir_.Write("noshow.lst", "");
  }
  RunOutcome Run(const std::string& tail) { return RunProgram(backend_, tail, env_); }
  // Takes the log's name within the test's directory. The file need not exist, which the failure
  // test uses; the bulletin is HELLO1.BBS in the same directory.
  void WriteConfig(const std::string& log) {
    dir_.Write("vespholo.cfg",
               vh::testing::PaddedConfig(dir_ / "HELLO1.BBS", dir_ / log, "Gullmere"));
  }

  TempDir dir_;
  system::FixedClock clock_{system::Date{1993, 12, 3}};
  Environment env_;
  // Keeps the screen at every long pause, where a sysop gets to read it,
  // and at every frame.
  vh::testing::RecordingBackend backend_;
};

TEST_F(StartupTest, DayWithCallsEndsOnTheExitScreen) {
  WriteConfig("ACTIVITY.001");
  const RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(outcome.message, "");
  // ASSERT, since the next line takes the first pause. One pause means that only the exit screen
  // was held; a day without calls has two.
  ASSERT_EQ(backend_.pauses().size(), 1u);
  const display::CellScreen& exit_screen = backend_.pauses()[0].screen;
  EXPECT_EQ(Text(exit_screen, 11, 12, 36), "Thank you for trying VESPHOLLER 2.00");
  // The title and caller windows are gone by then.
  EXPECT_EQ(Text(exit_screen, 2, 18, 10), std::string(10, ' '));
  EXPECT_EQ(backend_.bells(), 0);
  EXPECT_TRUE(vh::testing::Exists(dir_ / "HELLO1.BBS"));
}

TEST_F(StartupTest, TitleFirstThenEachCallerAsTheRowIsWritten) {
  WriteConfig("ACTIVITY.001");
  ASSERT_EQ(Run(dir_ / "vespholo.cfg").status, 0);
  ASSERT_FALSE(backend_.frames().empty());
  // Shown before the log is read, so a long log never leaves a blank screen.
  EXPECT_EQ(Text(backend_.frames().front(), 2, 18, 34), "WILDCAT VESPERHOLLOW  VERSION 2.00");
  std::vector<std::string> callers;
  for (const auto& screen : backend_.frames()) {
    const std::string name = Text(screen, 20, 10, 11);
    // A caller stays on the screen for many frames, so a name is added only when it differs from
    // the last one added, and frames with nothing in these cells are passed over. Frames showing
    // blank, Mary, Mary, Dave give two names.
    if (name != std::string(11, ' ') && (callers.empty() || callers.back() != name)) {
      callers.push_back(name);
    }
  }
  EXPECT_EQ(callers, (std::vector<std::string>{"MARY JONES ", "Dave Miller"}));
}

// A caller's name fills the cells up to the caller window's border: a
// shorter one blanks what the longer one before it left, a longer one is
// cut at the border.
TEST_F(StartupTest, EachCallerNameBlanksTheLastOneAndStopsAtTheBorder) {
  const std::string day = "12/03/93";
  dir_.Write("ACTIVITY.001",
             vh::testing::CallRecordText("08:15", "ALEXANDRA KONSTANTINOPOULOS OF THE REACH",
                                         "SPRINGFIELD, IL", "14400", day, "", "08:31", "16") +
                 vh::testing::CallRecordText("09:02", "S LOS", "PORTLAND, OR", "9600", day, "",
                                             "09:09", "7"));
  WriteConfig("ACTIVITY.001");
  ASSERT_EQ(Run(dir_ / "vespholo.cfg").status, 0);
  std::vector<std::string> rows;
  for (const auto& screen : backend_.frames()) {
    // 22 cells from column 10: 21 for the name and, in column 31, the window's border. The test
    // for a blank name below leaves the border out, since with it the row would never be blank.
    const std::string row = Text(screen, 20, 10, 22);
    if (row.substr(0, 21) != std::string(21, ' ') && (rows.empty() || rows.back() != row)) {
      rows.push_back(row);
    }
  }
  ASSERT_GE(rows.size(), 2u);
  // ALEXANDRA, a blank and KONSTANTINO make 9 + 1 + 11 = 21 cells, so the rest of the name is cut
  // exactly at the border.
  EXPECT_EQ(rows[0], "ALEXANDRA KONSTANTINO\xB3");
  EXPECT_EQ(rows[1], "S LOS" + std::string(16, ' ') + "\xB3");
}

TEST_F(StartupTest, DayWithoutCallsShowsTheNoCallsScreenThenTheExitScreen) {
  // Changes the clock that env_ already points to. The log's calls are from December 1993, so none
  // of them is of this day.
  clock_ = system::FixedClock{system::Date{1994, 1, 1}};
  WriteConfig("ACTIVITY.001");
  const RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  ASSERT_EQ(backend_.pauses().size(), 2u);
  const display::CellScreen& no_calls = backend_.pauses()[0].screen;
  EXPECT_EQ(backend_.pauses()[0].ms, 1300);
  EXPECT_EQ(Text(no_calls, 2, 18, 34), "WILDCAT VESPERHOLLOW  VERSION 2.00");
  EXPECT_EQ(Text(no_calls, 11, 12, 36), "Well, it doesn't seem that anyone is");
  EXPECT_EQ(Text(no_calls, 12, 12, 33), "willing to call yet today so I   ");
  EXPECT_EQ(Text(no_calls, 13, 12, 23), "gotta exit back to DOS!");
  EXPECT_EQ(backend_.pauses()[1].ms, 1000);
  // A day without calls must not leave a bulletin behind, though the run ends with status 0.
  EXPECT_FALSE(vh::testing::Exists(dir_ / "HELLO1.BBS"));
}

TEST_F(StartupTest, FailureShowsTheErrorScreenAndReturnsTheCause) {
  WriteConfig("MISSING.LOG");
  const RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "cannot open activity log \"" + (dir_ / "MISSING.LOG") +
                                 "\": No such file or directory");
  EXPECT_EQ(backend_.bells(), 3);
  // The error screen is held first and the exit screen after it, so a failed run also ends on the
  // thanks.
  ASSERT_EQ(backend_.pauses().size(), 2u);
  const display::CellScreen& error = backend_.pauses()[0].screen;
  EXPECT_EQ(Text(error, 2, 18, 32), "An Error Has Occured, it is most");
  EXPECT_EQ(Text(error, 3, 19, 29), "likely that your activity log");
  EXPECT_EQ(Text(error, 4, 19, 25), "has not been created yet!");
  EXPECT_EQ(Text(error, 5, 19, 17), "RETURNING TO DOS!");
  EXPECT_EQ(Text(backend_.pauses()[1].screen, 11, 12, 36), "Thank you for trying VESPHOLLER 2.00");
}

// Under the error screen's words, its window holds the cause there was,
// broken at blanks to the window's width.
TEST_F(StartupTest, TheErrorWindowShowsTheCauseUnderItsWords) {
  // Only the bulletin's directory is missing; the log is there. The window's fixed words still
  // speak of the activity log, so the cause below them is what tells the sysop where to look.
  dir_.Write("vespholo.cfg", vh::testing::PaddedConfig("/no such dir/DISP/HELLO1.BBS",
                                                       dir_ / "ACTIVITY.001", "Gullmere"));
  const RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message,
            "cannot write bulletin \"/no such dir/DISP/HELLO1.BBS\": No such file or directory");
  const display::CellScreen& error = backend_.pauses().at(0).screen;
  const std::vector<std::string> want = {
      "╒══════════════════════════════════════╕",  "│ An Error Has Occured, it is most     │",
      "│  likely that your activity log       │",  "│  has not been created yet!           │",
      "│  RETURNING TO DOS!                   │",  "│ cannot write bulletin \"/no such      │",
      "│ dir/DISP/HELLO1.BBS\": No such file   │", "│ or directory                         │",
      "╘══════════════════════════════════════╛",
  };
  // The second line of the cause takes 34 cells. With " or" it would need 37, one more than the 36
  // that remain between the borders with a blank on each side, so the break comes before it. The
  // path is broken too, because it holds blanks itself.
  EXPECT_EQ(vh::testing::TextLines(error.TextSnapshot(), 1, 9, 16, 40), want);
  EXPECT_EQ(error.At(6, 18).attr, 14) << "the cause in yellow";
}

TEST_F(StartupTest, TheExitScreenWipesToBlueOnBlack) {
  WriteConfig("ACTIVITY.001");
  Run(dir_ / "vespholo.cfg");
  // Eight wipe passes of 65 ms after the one-second pause.
  EXPECT_GE(backend_.slept_ms(), 1000 + 8 * 65);
  // The wipe comes after the last pause, so the screen has to be taken as it was left and not from
  // pauses().
  const display::CellScreen& last = backend_.shown();
  for (int row = 1; row <= display::kRows; ++row) {
    EXPECT_EQ(last.RowBytes(row), std::string(80, ' ')) << row;
  }
  // A blank cell looks the same in any foreground colour, so the attribute is checked apart from
  // the text: 1 is blue on black. This is the last cell of the screen.
  EXPECT_EQ(last.At(25, 80).attr, 1);
}

TEST_F(StartupTest, BulletinPathNamingTheLogIsRefusedAndTheLogKept) {
  // Compared after the run because the refusal has to come before the bulletin is opened for
  // writing, which would already have emptied the log.
  const std::string log_before = vh::testing::ReadFile(dir_ / "ACTIVITY.001");
  dir_.Write("vespholo.cfg",
             vh::testing::PaddedConfig(dir_ / "ACTIVITY.001", dir_ / "ACTIVITY.001", "Gullmere"));
  RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.message.find("names the activity log"), std::string::npos) << outcome.message;
  EXPECT_EQ(vh::testing::ReadFile(dir_ / "ACTIVITY.001"), log_before);

  // The same file under another name (a hard link) is caught too.
  ASSERT_EQ(::link((dir_ / "ACTIVITY.001").c_str(), (dir_ / "HELLO1.BBS").c_str()), 0);
  // The configuration now gives two different paths, so comparing their text finds nothing; only
  // the identity of the file shows that HELLO1.BBS is the log.
  WriteConfig("ACTIVITY.001");
  outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(vh::testing::ReadFile(dir_ / "ACTIVITY.001"), log_before);
}

TEST_F(StartupTest, BulletinPathNamingTheConfigurationIsRefused) {
  const std::string config =
      vh::testing::PaddedConfig(dir_ / "vespholo.cfg", dir_ / "ACTIVITY.001", "Gullmere");
  dir_.Write("vespholo.cfg", config);
  const RunOutcome outcome = Run(dir_ / "vespholo.cfg");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.message.find("names the configuration file"), std::string::npos);
  EXPECT_EQ(vh::testing::ReadFile(dir_ / "vespholo.cfg"), config);
}

// A failure that is not a RunError must not escape the run and end the
// program without giving the terminal back.
TEST_F(StartupTest, AnyOtherFailureEndsOnTheErrorScreenWithItsCause) {
  WriteConfig("ACTIVITY.001");
  struct Case {
    const char* name;
    int failing_presents;
    std::size_t pauses;  // the error screen's and the exit screen's, when they can be shown
  };
  const Case kCases[] = {
      {"the first screen fails", 1, 2},
      {"the error screen fails too", 1000, 0},
  };
  for (const Case& c : kCases) {
    vh::testing::RecordingBackend backend;
    // A copy, since the hook counts it down. With 1 only the first screen throws, and the error
    // and exit screens are then shown and held: two pauses. With 1000 the error screen's own
    // present throws as well and no pause is reached, but the run must still return the cause.
    int failing_presents = c.failing_presents;
    backend.on_present = [&](display::CellScreen&) {
      if (failing_presents > 0) {
        --failing_presents;
        throw std::runtime_error("the screen went away");
      }
    };
    const RunOutcome outcome = RunProgram(backend, dir_ / "vespholo.cfg", env_);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.message, "the screen went away") << c.name;
    EXPECT_EQ(backend.pauses().size(), c.pauses) << c.name;
  }
  EXPECT_FALSE(vh::testing::Exists(dir_ / "HELLO1.BBS"));
}

TEST_F(StartupTest, AScriptThatRunsOutReachesTheTest) {
  // No keys are scripted, so setup would wait for one without end; the limit turns the wait into
  // ScriptExhausted. RunProgram must let that exception through and not make it a status of 1 as
  // it does with other failures, or a script that is too short would pass for an error of the
  // program.
  backend_.set_idle_limit(5);
  EXPECT_THROW(Run("SETUP"), terminal::ScriptExhausted);
}

}  // namespace
}  // namespace vh::app
