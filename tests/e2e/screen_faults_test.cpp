// The built program in a real terminal (tmux -u) where terminals differ:
// the cursor on tmux, screen and xterm entries, Ctrl-J beside Enter,
// terminals that cannot show the screens, and a day of thousands of calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;
using vh::test::WaitUntil;

std::size_t Count(const std::string& bytes, const std::string& what) {
  std::size_t n = 0;
  for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
    ++n;
  }
  return n;
}

bool TerminfoKnows(const std::string& term) {
  return std::system(("infocmp " + ShellQuote(term) + " >/dev/null 2>&1").c_str()) == 0;
}

class ScreenFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "");
  }

  // vespholo with `args` in tmux; `prefix` runs before it in the same shell
  // ("read -r _;" holds the start back until Enter, so the output can be
  // recorded from the first byte).
  std::unique_ptr<TmuxSession> Start(const std::string& args,
                                     std::vector<std::pair<std::string, std::string>> env = {},
                                     const std::string& prefix = "") {
    TmuxSession::Options options;
    options.cwd = dir_.path();
    options.env = {{"HELP", std::string(VESPHOLO_SOURCE_DIR) + "/data/help"},
                   {"LC_ALL", "C.UTF-8"}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    return std::make_unique<TmuxSession>(prefix + ProgramCommand(VESPHOLO_BINARY_PATH) + " " + args,
                                         options);
  }

  static std::string CursorFlag(TmuxSession& tmux) {
    return tmux.Tmux({"display-message", "-p", "-t", "0", "#{cursor_flag}"});
  }

  TempDir dir_;
};

// Help and the too-small notice hide the cursor while they are up; back in
// the field it must show again, in insert mode as in overwrite mode.
TEST_F(ScreenFaultsTest, FieldCursorStaysVisibleAfterHelpAndTheTooSmallNoticeInBothModes) {
  for (const std::string term : {"tmux-256color", "screen", "xterm"}) {
    if (!TerminfoKnows(term)) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    SCOPED_TRACE("TERM=" + term);
    auto tmux = Start("setup", {{"TERM", term}});
    ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
    tmux->SendKeys({"Down", "Enter"});
    ASSERT_TRUE(tmux->WaitFor("C:\\WC30\\DISP\\HELLO1.BBS")) << tmux->Capture();
    struct Mode {
      const char* name;
      const char* typed;
      const char* field;  // the start of the field after typing at its start
    };
    // Ins, then Home and a letter: inserted in insert mode, over the next
    // one in overwrite mode (the second Ins).
    for (const Mode mode :
         {Mode{"insert", "X", "XC:\\WC30"}, Mode{"overwrite", "Y", "YC:\\WC30"}}) {
      SCOPED_TRACE(mode.name);
      tmux->SendKeys({"IC", "Home"});
      tmux->SendText(mode.typed);
      ASSERT_TRUE(tmux->WaitFor(mode.field)) << tmux->Capture();
      tmux->SendKeys({"F1"});
      ASSERT_TRUE(tmux->WaitFor("THE BULLETIN FILE")) << tmux->Capture();
      tmux->SendKeys({"Escape"});
      ASSERT_TRUE(WaitUntil(
          [&] { return tmux->Capture().find("THE BULLETIN FILE") == std::string::npos; }));
      EXPECT_TRUE(WaitUntil([&] { return CursorFlag(*tmux) == "1\n"; }, 2000))
          << "the cursor stays hidden after help";
      EXPECT_EQ(tmux->Tmux({"display-message", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}),
                "1,21\n")
          << "on the field, after the typed letter";
      tmux->Resize(70, 20);
      ASSERT_TRUE(tmux->WaitFor("Make it larger")) << tmux->Capture();
      tmux->Resize(80, 25);
      ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
      EXPECT_TRUE(WaitUntil([&] { return CursorFlag(*tmux) == "1\n"; }, 2000))
          << "the cursor stays hidden after the too-small notice";
    }
    tmux->SendKeys({"Escape"});
    ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
    tmux->SendKeys({"Escape"});
    EXPECT_EQ(tmux->WaitForExit(10000), 0);
  }
}

// Where nothing is typed the cursor is hidden: on the menu, back on it
// from a dialog, and during a run; in a dialog's field it shows.
TEST_F(ScreenFaultsTest, TheCursorShowsOnlyInAField) {
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  EXPECT_TRUE(WaitUntil([&] { return CursorFlag(*tmux) == "0\n"; }, 2000)) << "on the menu";
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("C:\\WC30\\DISP\\HELLO1.BBS")) << tmux->Capture();
  EXPECT_TRUE(WaitUntil([&] { return CursorFlag(*tmux) == "1\n"; }, 2000)) << "in the field";
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
  EXPECT_TRUE(WaitUntil([&] { return CursorFlag(*tmux) == "0\n"; }, 2000)) << "back on the menu";
  tmux->SendKeys({"Escape"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);

  dir_.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(2), DaysAgoText(3)));
  auto run = Start("vespholo.cfg");
  ASSERT_TRUE(run->WaitFor("gotta exit back to DOS!")) << run->Capture();
  EXPECT_EQ(CursorFlag(*run), "0\n") << "during a run";
  EXPECT_EQ(run->WaitForExit(10000), 0);
}

// Ctrl-J sends LF, Enter CR: only Enter ends the field or picks from the
// menu; in the field Ctrl-J sounds the bell like any other control key.
TEST_F(ScreenFaultsTest, CtrlJIsNotEnter) {
  const std::string config_before = ReadFile(dir_ / "vespholo.cfg");
  {
    auto tmux = Start("setup");
    ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
    // Ctrl-J on the first entry, then back up to the empty one and Enter:
    // setup ends without a dialog.
    tmux->SendKeys({"Down", "C-j", "Up", "Enter"});
    EXPECT_EQ(tmux->WaitForExit(8000), 0) << tmux->Capture();
    EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg"), config_before);
  }
  auto tmux = Start("setup");
  ASSERT_TRUE(tmux->WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux->Capture();
  tmux->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux->WaitFor("C:\\WC30\\DISP\\HELLO1.BBS")) << tmux->Capture();
  tmux->SendKeys({"C-End"});
  tmux->SendText("/srv/a");
  ASSERT_TRUE(tmux->WaitFor("/srv/a ")) << tmux->Capture();
  tmux->RecordOutput();
  tmux->SendKeys({"C-j"});
  tmux->SendText("b");
  ASSERT_TRUE(tmux->WaitFor("/srv/ab")) << "Ctrl-J ended the field: " << tmux->Capture();
  EXPECT_EQ(Count(tmux->RecordedOutput(), "\a"), 1u) << "one bell for Ctrl-J";
  EXPECT_NE(tmux->Capture().find("Enter Path To Your Hellox.bbs FILE"), std::string::npos);
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("I need the path to your activity log:")) << tmux->Capture();
  tmux->SendKeys({"Enter"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
  std::string bulletin = "/srv/ab";
  bulletin.resize(140, ' ');
  EXPECT_NE(ReadFile(dir_ / "vespholo.cfg").find("\r\n" + bulletin + "\r\n"), std::string::npos)
      << ReadFile(dir_ / "vespholo.cfg");
}

// A terminal without cursor addressing or clear-screen is no terminal to
// draw on: the run writes its bulletin and leaves the terminal as it was,
// setup says it needs a terminal.
TEST_F(ScreenFaultsTest, TerminalThatCannotPlaceTheCursorOrClearIsNoTerminal) {
  TempDir terminfo;
  const bool own_entries =
      std::system(("printf '%s\\n' 'vh-nocup|cannot place the cursor, cols#80, lines#25, "
                   "clear=\\E[H\\E[J, bel=^G,' 'vh-noclear|cannot clear the screen, cols#80, "
                   "lines#25, cup=\\E[%i%p1%d;%p2%dH, bel=^G,' > " +
                   ShellQuote(terminfo / "entries.src") + " && tic -x -o " +
                   ShellQuote(terminfo.path()) + " " + ShellQuote(terminfo / "entries.src") +
                   " >/dev/null 2>&1")
                      .c_str()) == 0;
  std::vector<std::string> terms = {"dumb"};
  if (own_entries) {
    terms.insert(terms.end(), {"vh-nocup", "vh-noclear"});
  } else {
    ADD_FAILURE() << "tic could not make the test's terminfo entries";
  }
  for (const std::string& term : terms) {
    SCOPED_TRACE("TERM=" + term);
    std::vector<std::pair<std::string, std::string>> env = {{"TERM", term}};
    if (term != "dumb") {
      env.emplace_back("TERMINFO", terminfo.path());
    }
    std::remove((dir_ / "HELLO1.BBS").c_str());
    auto run = Start("vespholo.cfg", env, "echo BEFORE-THE-RUN; read -r _; ");
    ASSERT_TRUE(run->WaitFor("BEFORE-THE-RUN"));
    run->RecordOutput();
    run->SendKeys({"Enter"});
    ASSERT_EQ(run->WaitForExit(5000), 0) << run->Capture();
    const std::string written = run->RecordedOutput();
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << "no escape sequence reached it";
    EXPECT_NE(run->Capture().find("BEFORE-THE-RUN"), std::string::npos) << run->Capture();
    EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("MARY JONES"), std::string::npos);

    auto setup = Start("setup", env);
    EXPECT_EQ(setup->WaitForExit(5000), 2);
    EXPECT_TRUE(setup->WaitFor("vespholo: setup needs a terminal")) << setup->Capture();
  }
}

// The runs of the meter's bar ("▓" on row 13) in the bytes written to the
// terminal, in order: the column each run starts at and how many cells it
// fills.
std::vector<std::pair<int, int>> BarRuns(const std::string& written) {
  const std::string move = "\x1b[13;";
  const std::string bar = "\xe2\x96\x93";
  std::vector<std::pair<int, int>> runs;
  for (std::size_t at = written.find(move); at != std::string::npos;
       at = written.find(move, at + 1)) {
    std::size_t pos = at + move.size();
    const std::size_t digits = written.find_first_not_of("0123456789", pos);
    if (digits == pos || digits == std::string::npos || written[digits] != 'H') {
      continue;
    }
    const int column = std::stoi(written.substr(pos, digits - pos));
    pos = digits + 1;
    while (written.compare(pos, 2, "\x1b[") == 0) {  // colours before the cells
      const std::size_t end = written.find_first_not_of("0123456789;", pos + 2);
      if (end == std::string::npos || written[end] != 'm') {
        break;
      }
      pos = end + 1;
    }
    int cells = 0;
    for (; written.compare(pos, bar.size(), bar) == 0; pos += bar.size()) {
      ++cells;
    }
    if (cells > 0) {
      runs.emplace_back(column, cells);
    }
  }
  return runs;
}

// An ordinary day's scan takes less than a frame, yet the meter is drawn
// open (its text with the first caller), then at each of its steps, 20 %
// to 100 %, each in a frame of its own, and the last caller's name is
// drawn while it is still open.
TEST_F(ScreenFaultsTest, OrdinaryDayShowsTheMeterAtEachStepAndTheLastCaller) {
  auto tmux = Start("vespholo.cfg", {}, "read -r _; ");
  tmux->RecordOutput();
  tmux->SendKeys({"Enter"});
  ASSERT_EQ(tmux->WaitForExit(10000), 0) << tmux->Capture();
  const std::string written = tmux->RecordedOutput();
  const std::vector<std::pair<int, int>> kSteps = {{20, 8}, {28, 4}, {32, 4}, {36, 4}, {40, 4},
                                                   {44, 4}, {48, 4}, {52, 4}, {56, 4}};
  EXPECT_EQ(BarRuns(written), kSteps);
  const std::size_t meter = written.find("Workin....");
  const std::size_t full = written.find("\x1b[13;56H");
  const std::size_t last_caller = written.find("Dave Miller");
  ASSERT_NE(meter, std::string::npos) << "the meter was never drawn";
  EXPECT_LT(written.find("MARY JONES"), written.find("\x1b[13;20H")) << "the first caller at 20 %";
  ASSERT_NE(last_caller, std::string::npos) << "the last caller was never drawn";
  EXPECT_LT(last_caller, full) << "the last caller is drawn before the meter is full";
  EXPECT_LT(full, written.find("Thank you for trying VESPHOLLER 2.00"));
}

// Each caller's name is drawn within the caller window: a long one is cut
// at its border, so nothing of it stays once the window has closed.
TEST_F(ScreenFaultsTest, ALongCallerNameStaysInsideTheCallerWindow) {
  dir_.Write(
      "ACTIVITY.001",
      CallRecordText("08:15", "ALEXANDRA KONSTANTINOPOULOS OF THE NORTHERN REACH",
                     "SPRINGFIELD, IL", "14400", TodayText(), "", "08:31", "16") +
          CallRecordText("09:02", "S LOS", "PORTLAND, OR", "9600", TodayText(), "", "09:09", "7"));
  auto tmux = Start("vespholo.cfg", {}, "read -r _; ");
  tmux->RecordOutput();
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("Thank you for trying VESPHOLLER 2.00")) << tmux->Capture();
  const std::string last = tmux->Capture();
  EXPECT_EQ(last.find("REACH"), std::string::npos) << last;
  EXPECT_EQ(last.find("KONSTAN"), std::string::npos) << last;
  ASSERT_EQ(tmux->WaitForExit(10000), 0) << tmux->Capture();
  const std::string written = tmux->RecordedOutput();
  EXPECT_NE(written.find("ALEXANDRA KONSTANTINO"), std::string::npos);
  EXPECT_EQ(written.find("ALEXANDRA KONSTANTINOP"), std::string::npos) << "cut at the border";
}

// Drawing keeps up with a busy day: the callers' names are drawn at most
// 60 times a second (plus a frame at each pause of the closing screens),
// and the last caller is on the screen when the first pause comes.
TEST_F(ScreenFaultsTest, BusyDayIsDrawnAtMostSixtyFramesASecond) {
  constexpr int kCalls = 4000;
  std::string log = "----------------------------------------\r\n07:55 READY FOR CALLS\r\n";
  for (int i = 0; i < kCalls; ++i) {
    log += CallRecordText("08:15", i % 2 == 0 ? "MARY JONES" : "DAVE MILLER", "SPRINGFIELD, IL",
                          "14400", TodayText(), "", "08:31", "16");
  }
  log += CallRecordText("09:02", "0123456789 LAST", "PORTLAND, OR", "9600", TodayText(), "",
                        "09:09", "7");
  dir_.Write("ACTIVITY.001", log);
  auto tmux = Start("vespholo.cfg", {}, "read -r _; ");
  tmux->RecordOutput();
  tmux->SendKeys({"Enter"});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(tmux->WaitForExit(60000), 0) << tmux->Capture();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string written = tmux->RecordedOutput();
  // Each frame that changes the name in the caller window moves the cursor
  // to its first cell, row 20 column 10 (the wipe touches that cell once).
  const std::size_t name_frames = Count(written, "\x1b[20;10H");
  EXPECT_LE(static_cast<double>(name_frames), 60 * seconds + 40)
      << name_frames << " frames in " << seconds << " s for " << kCalls << " callers";
  EXPECT_NE(written.find("0123456789 LAST"), std::string::npos) << "the last caller was shown";
  EXPECT_NE(written.find("Thank you for trying VESPHOLLER 2.00"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("Calls:  " + std::to_string(kCalls + 1)),
            std::string::npos);
}

}  // namespace
}  // namespace vh::testing
