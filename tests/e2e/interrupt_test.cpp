// The built program stopped by a signal in the middle of its work: Ctrl-C
// or Ctrl-\ on its terminal, SIGTERM, and SIGHUP when the terminal goes away. Each
// run ends with 128 + the signal, gives the terminal back in its normal
// mode, and leaves the old bulletin whole with no temporary file. The log
// is a named pipe the test feeds, so the run is certain to be mid-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/binary_runner.h"
#include "e2e/process_watch.h"
#include "support/sample_log.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

namespace vh::testing {
namespace {

using vh::test::OwnProcess;
using vh::test::ShellQuote;
using vh::test::TmuxSession;

const std::string kOldBulletin = "@NOPAUSE@@CLS@\r\nthe bulletin of the last day with calls\r\n";
const std::vector<std::string> kBoardFiles = {"ACTIVITY.001", "HELLO1.BBS", "noshow.lst",
                                              "vespholo.cfg"};
// Prints the terminal's line modes after the program has ended.
const std::string kShowModes =
    "s=$?; echo \"modes: $(stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(isig|icanon|echo)' | "
    "tr '\\n' ' ')\"; (exit $s)";

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The ways a sysop stops a run in a terminal: a key the terminal turns into
// a signal, or a signal sent from elsewhere.
struct Stop {
  const char* key;  // tmux's name of the key, or nullptr to send the signal
  int signal_number;
  const char* message;
};
const Stop kStops[] = {
    {"C-c", SIGINT, "vespholo: interrupted by SIGINT"},
    {"C-\\", SIGQUIT, "vespholo: interrupted by SIGQUIT"},
    {nullptr, SIGTERM, "vespholo: interrupted by SIGTERM"},
};

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "NOBODY AT ALL\r\n");
    dir_.Write("HELLO1.BBS", kOldBulletin);
    ASSERT_EQ(mkfifo((dir_ / "ACTIVITY.001").c_str(), 0644), 0);
  }
  void TearDown() override {
    if (log_fd_ >= 0) {
      close(log_fd_);
    }
  }

  // Opens the log pipe once the program reads it, and feeds it calls of
  // today until the bulletin's temporary file has appeared.
  void FeedCallsUntilTheBulletinIsBeingWritten() {
    ASSERT_TRUE(WaitUntil(
        [&] {
          log_fd_ = open((dir_ / "ACTIVITY.001").c_str(), O_WRONLY | O_NONBLOCK);
          return log_fd_ >= 0;
        },
        5000, 10))
        << "the program never opened its log";
    const std::string calls = CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400",
                                             TodayText(), "", "08:31", "16");
    ASSERT_EQ(write(log_fd_, calls.data(), calls.size()), static_cast<ssize_t>(calls.size()));
    ASSERT_TRUE(WaitUntil([&] { return TemporaryFiles() > 0; }, 5000, 10))
        << "no bulletin was begun";
    Sleep(200);  // the program is now waiting for more of the log
  }
  // After the signal the log ends; a program that missed the signal would
  // go on to finish the bulletin.
  void EndTheLog() {
    Sleep(300);
    close(log_fd_);
    log_fd_ = -1;
  }
  // The bulletin's temporary files: unnamed ones the program holds open,
  // and named ones beside the bulletin.
  int TemporaryFiles() {
    int count = static_cast<int>(UnnamedFilesOpenIn(dir_.path()).size());
    for (const auto& name : ListDir(dir_.path())) {
      count += name.rfind(".HELLO1.BBS", 0) == 0 ? 1 : 0;
    }
    return count;
  }
  void ExpectNothingLost() {
    EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), kOldBulletin);
    EXPECT_EQ(ListDir(dir_.path()), kBoardFiles);
  }
  std::unique_ptr<TmuxSession> StartInTerminal(const std::string& command) {
    TmuxSession::Options options;
    options.cwd = dir_.path();
    return std::make_unique<TmuxSession>(command, options);
  }
  // The program's process: the pane's shell's child running vespholo.
  static std::optional<OwnProcess> ProgramIn(TmuxSession& tmux) {
    return tmux.PaneProgram(VESPHOLO_BINARY_PATH);
  }
  static void StopProgram(TmuxSession& tmux, const Stop& stop) {
    if (stop.key != nullptr) {
      tmux.SendKeys({stop.key});
      return;
    }
    const std::optional<OwnProcess> program = ProgramIn(tmux);
    ASSERT_TRUE(program) << "the program is not running: " << tmux.Capture();
    ASSERT_TRUE(program->Signal(stop.signal_number));
  }
  static std::string Program() { return ProgramCommand(VESPHOLO_BINARY_PATH); }

  TempDir dir_;
  int log_fd_ = -1;
};

TEST_F(InterruptTest, SignalDuringABulletinRunWithoutATerminal) {
  const struct {
    int signal_number;
    std::string stderr_line;
  } kCases[] = {
      {SIGTERM, "vespholo: interrupted by SIGTERM\n"},
      {SIGINT, "vespholo: interrupted by SIGINT\n"},
      {SIGQUIT, "vespholo: interrupted by SIGQUIT\n"},
      {SIGHUP, "vespholo: interrupted by SIGHUP\n"},
  };
  for (const auto& c : kCases) {
    VespholoProcess program({"vespholo.cfg"}, dir_.path());
    FeedCallsUntilTheBulletinIsBeingWritten();
    program.Signal(c.signal_number);
    EndTheLog();
    const BinaryResult result = program.Wait();
    EXPECT_EQ(result.status, 128 + c.signal_number) << c.stderr_line;
    EXPECT_EQ(result.err, c.stderr_line);
    ExpectNothingLost();
  }
}

TEST_F(InterruptTest, CtrlCCtrlBackslashOrSigtermDuringABulletinRunInATerminal) {
  for (const Stop& stop : kStops) {
    auto tmux = StartInTerminal(Program() + " vespholo.cfg; " + kShowModes);
    FeedCallsUntilTheBulletinIsBeingWritten();
    StopProgram(*tmux, stop);
    EndTheLog();
    EXPECT_EQ(tmux->WaitForExit(10000), 128 + stop.signal_number) << stop.message;
    ASSERT_TRUE(tmux->WaitFor("modes: ")) << tmux->Capture();
    const std::string after = tmux->Capture();
    EXPECT_NE(after.find("modes: isig icanon echo"), std::string::npos) << after;
    EXPECT_NE(after.find(stop.message), std::string::npos) << after;
    EXPECT_EQ(after.find("WILDCAT VESPERHOLLOW"), std::string::npos)
        << stop.message << ": screen not restored";
    EXPECT_EQ(tmux->Tmux({"display-message", "-p", "-t", "0", "#{alternate_on}"}), "0\n")
        << stop.message << ": still in the alternate screen";
    ExpectNothingLost();
  }
}

TEST_F(InterruptTest, TerminalGoingAwayDuringABulletinRun) {
  // A login shell passes the hangup on to the program as SIGHUP; the pane's
  // shell here outlives the hangup (a trap with a command is not inherited)
  // to report the program's status.
  {
    auto tmux = StartInTerminal("trap true HUP; " + Program() + " vespholo.cfg");
    FeedCallsUntilTheBulletinIsBeingWritten();
    const std::optional<OwnProcess> program = ProgramIn(*tmux);
    ASSERT_TRUE(program) << "the program is not running: " << tmux->Capture();
    tmux->Tmux({"kill-session"});
    program->Signal(SIGHUP);  // false if the hangup of the session came first
    EndTheLog();
    EXPECT_EQ(tmux->WaitForExit(10000), 128 + SIGHUP);
    ExpectNothingLost();
  }
  // With the terminal gone and no signal, the run finishes the bulletin
  // and fails only when it next waits on the terminal.
  {
    unlink((dir_ / "ACTIVITY.001").c_str());
    ASSERT_EQ(mkfifo((dir_ / "ACTIVITY.001").c_str(), 0644), 0);
    auto tmux = StartInTerminal("trap true HUP; " + Program() + " vespholo.cfg");
    FeedCallsUntilTheBulletinIsBeingWritten();
    tmux->Tmux({"kill-session"});
    EndTheLog();
    EXPECT_EQ(tmux->WaitForExit(10000), 1);
    const std::string bulletin = ReadFile(dir_ / "HELLO1.BBS");
    EXPECT_NE(bulletin.find("MARY JONES"), std::string::npos) << bulletin;
    EXPECT_EQ(bulletin.substr(bulletin.size() - 9), "@PAUSE@\r\n");
    EXPECT_EQ(ListDir(dir_.path()), kBoardFiles);
  }
}

TEST_F(InterruptTest, CtrlCCtrlBackslashOrSigtermDuringSetup) {
  const std::string old_config = ReadFile(dir_ / "vespholo.cfg");
  for (const Stop& stop : kStops) {
    auto tmux = StartInTerminal(Program() + " setup; " + kShowModes);
    ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
    tmux->SendKeys({"Down", "Enter"});
    ASSERT_TRUE(tmux->WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux->Capture();
    tmux->SendText("half typed");
    StopProgram(*tmux, stop);
    EXPECT_EQ(tmux->WaitForExit(10000), 128 + stop.signal_number) << stop.message;
    ASSERT_TRUE(tmux->WaitFor("modes: ")) << tmux->Capture();
    const std::string after = tmux->Capture();
    EXPECT_NE(after.find("modes: isig icanon echo"), std::string::npos) << after;
    EXPECT_NE(after.find(stop.message), std::string::npos) << after;
    EXPECT_EQ(after.find("MAIN MENU"), std::string::npos)
        << stop.message << ": screen not restored";
    EXPECT_EQ(tmux->Tmux({"display-message", "-p", "-t", "0", "#{alternate_on}"}), "0\n")
        << stop.message << ": still in the alternate screen";
    EXPECT_EQ(ReadFile(dir_ / "vespholo.cfg"), old_config);
    ExpectNothingLost();
  }
}

// `pane` (a capture of whole rows, one a line) as a pane of `width` x
// `height` shows it when nothing but those rows is drawn: each row padded
// with blanks, blank rows below. Widths count characters, not bytes.
std::string GrownPane(const std::string& pane, int width, int height) {
  std::string grown;
  int rows = 0;
  for (std::size_t at = 0; at < pane.size(); ++rows) {
    const std::size_t end = std::min(pane.find('\n', at), pane.size());
    const std::string row = pane.substr(at, end - at);
    const auto chars =
        std::count_if(row.begin(), row.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
    grown += row + std::string(static_cast<std::size_t>(width - chars), ' ') + "\n";
    at = end + 1;
  }
  for (; rows < height; ++rows) {
    grown += std::string(static_cast<std::size_t>(width), ' ') + "\n";
  }
  return grown;
}

TEST_F(InterruptTest, ResizedTerminalRedrawsTheSetupMenu) {
  auto tmux = StartInTerminal(Program() + " setup");
  ASSERT_TRUE(tmux->WaitFor("MAIN MENU")) << tmux->Capture();
  Sleep(300);
  const std::string before = tmux->Capture();
  // Too small: the program says so in place of the menu, and tmux cuts the
  // rows it keeps. Grown past 80 x 25 from there, the menu is back whole,
  // top left, and nothing of the message is left anywhere on the larger
  // pane: only a redraw at the new size shows that (tmux keeps what a pane
  // held when it grows).
  tmux->Resize(60, 20);
  ASSERT_TRUE(tmux->WaitFor("needs a terminal of at least 80 columns")) << tmux->Capture();
  tmux->Resize(100, 30);
  const std::string larger = GrownPane(before, 100, 30);
  std::string shown;
  EXPECT_TRUE(WaitUntil([&] { return (shown = tmux->Capture()) == larger; }, 5000, 10)) << shown;
  // Smaller cuts the screen; back at 80 x 25 only a redraw brings back
  // exactly the screen it was.
  tmux->Resize(60, 20);
  Sleep(300);
  tmux->Resize(80, 25);
  EXPECT_TRUE(WaitUntil([&] { return tmux->Capture() == before; }, 5000, 10)) << tmux->Capture();
  // And it still works.
  tmux->SendKeys({"Escape"});
  EXPECT_EQ(tmux->WaitForExit(10000), 0);
}

// Ctrl-C on the closing screens comes after the new bulletin is in place:
// the line says so, and the bulletin stays whole.
TEST_F(InterruptTest, CtrlCAfterTheBulletinWasWrittenSaysSo) {
  unlink((dir_ / "ACTIVITY.001").c_str());
  dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
  auto tmux = StartInTerminal(Program() + " vespholo.cfg");
  ASSERT_TRUE(tmux->WaitFor("Thank you for trying")) << tmux->Capture();
  tmux->SendKeys({"C-c"});
  EXPECT_EQ(tmux->WaitForExit(10000), 130);
  EXPECT_TRUE(tmux->WaitFor("vespholo: interrupted by SIGINT after the bulletin was written"))
      << tmux->Capture();
  const std::string bulletin = ReadFile(dir_ / "HELLO1.BBS");
  EXPECT_NE(bulletin.find("Dave Miller"), std::string::npos) << bulletin;
  EXPECT_TRUE(bulletin.ends_with("@PAUSE@\r\n")) << bulletin;
  EXPECT_EQ(ListDir(dir_.path()), kBoardFiles);
}

}  // namespace
}  // namespace vh::testing
