// vespholo-view's screen view as the sysop meets it: the built program in a
// real terminal (tmux -u, TERM=tmux-256color), and without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "e2e/binary_runner.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::CaptureLine;
using vh::test::ColoursAt;
using vh::test::ShellQuote;
using vh::test::TmuxSession;

const std::string kView = VESPHOLO_VIEW_BINARY_PATH;

// Line `row` (1-based) of a capture without its trailing blanks.
std::string Line(const std::string& capture, int row) {
  std::string line = CaptureLine(capture, row);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// "Line 01\r\n" to "Line <count>\r\n".
std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  }
  return bytes;
}

class ScreenViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }

  // Shows `path` in a terminal. After the viewer the shell notes whether
  // the terminal's modes came back as they were; no subshell, so that a
  // Ctrl-C reaches the viewer alone.
  std::unique_ptr<TmuxSession> Show(const std::string& path, int width = 80, int height = 25) {
    TmuxSession::Options options;
    options.width = width;
    options.height = height;
    options.cwd = dir_.path();
    const std::string command = "modes=$(stty -g); " + ProgramCommand(kView) + " " +
                                ShellQuote(path) +
                                "; status=$?; [ \"$(stty -g)\" = \"$modes\" ] && echo "
                                "terminal-modes-kept; (exit $status)";
    return std::make_unique<TmuxSession>(command, options);
  }

  // Leaves with `key` and checks the status and that the terminal is given
  // back: the normal screen, a visible cursor, the modes the shell had.
  static void ExpectLeavesCleanly(TmuxSession& tmux, const char* key, int status = 0) {
    tmux.SendKeys({key});
    EXPECT_EQ(tmux.WaitForExit(), status);
    ASSERT_TRUE(tmux.WaitFor("terminal-modes-kept")) << tmux.Capture();
    EXPECT_EQ(tmux.Tmux({"display", "-p", "-t", "0", "#{alternate_on} #{cursor_flag}"}), "0 1\n");
  }

  TempDir dir_;
};

TEST_F(ScreenViewTest, BulletinShowsInItsColoursPausesAndEnds) {
  auto tmux = Show(std::string(VESPHOLO_SOURCE_DIR) + "/tests/data/sample_bulletin.bbs");
  // "@NOPAUSE@@CLS@" and a blank row, 16 rows of bulletin, "@0F@", then
  // "@PAUSE@" on row 19: the prompt stands at the caller's cursor there.
  ASSERT_TRUE(tmux->WaitFor("Press a key")) << tmux->Capture();
  const std::string screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 19), " Press a key to go on │ q leaves │ PgUp looks back") << screen;
  EXPECT_EQ(screen.find('@'), std::string::npos) << "every code is taken\n" << screen;
  const std::string colours = tmux->CaptureEscapes();
  // VGA blue (1) is the terminal's 4, cyan (3) its 6; bright white is 15.
  EXPECT_EQ(ColoursAt(colours, 2, "Brackenholmeworks presents"), "97/44") << screen;
  EXPECT_EQ(ColoursAt(colours, 6, "Caller's Name"), "30/46");
  EXPECT_EQ(ColoursAt(colours, 7, "JOHN SMITH"), "97/46");
  EXPECT_EQ(ColoursAt(colours, 8, "ALEXANDRA KONSTAN"), "97/46");
  EXPECT_EQ(ColoursAt(colours, 19, "Press a key"), "30/47");

  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor("End │ rows 1-17 of 17")) << tmux->Capture();
  const std::string end = tmux->Capture();
  EXPECT_EQ(Line(end, 25).rfind(" sample_bulletin.bbs End │", 0), 0U) << end;
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(Line(end, row), Line(screen, row)) << "the bulletin stays in place\n" << end;
  }
  EXPECT_EQ(ColoursAt(tmux->CaptureEscapes(), 7, "JOHN SMITH"), "97/46");
  ExpectLeavesCleanly(*tmux, "q");
  EXPECT_EQ(tmux->Capture().find("JOHN SMITH"), std::string::npos) << tmux->Capture();
}

TEST_F(ScreenViewTest, PagePausesAfterEachScreenfulAndScrollsBack) {
  auto tmux = Show(dir_.Write("LINES.BBS", NumberedLines(60)));
  ASSERT_TRUE(tmux->WaitFor("More │")) << tmux->Capture();
  std::string screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 1), "Line 01") << screen;
  EXPECT_EQ(Line(screen, 24), "Line 24");
  EXPECT_EQ(Line(screen, 25), " More │ a key goes on │ q leaves │ PgUp looks back");

  tmux->SendKeys({"Space"});
  ASSERT_TRUE(tmux->WaitFor("Line 48")) << tmux->Capture();
  screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 1), "Line 25") << screen;
  EXPECT_EQ(Line(screen, 25).rfind(" More │", 0), 0U) << screen;

  // At a prompt PgUp looks back over what has gone by; another key goes on.
  tmux->SendKeys({"PgUp"});
  ASSERT_TRUE(tmux->WaitFor("Looking back │ rows 1-24 of 48")) << tmux->Capture();
  EXPECT_EQ(Line(tmux->Capture(), 1), "Line 01");
  tmux->SendKeys({"Space"});

  struct Step {
    const char* key;
    const char* status;
    const char* first_row;
  };
  // A key that stays at the top or the bottom is followed by one that moves
  // from there, so it shows that the first one stayed. The status line says
  // Home at the top and End at the bottom, neither between.
  const Step steps[] = {
      {nullptr, "End │ rows 37-60 of 60", "Line 37"}, {"PgUp", "rows 13-36 of 60", "Line 13"},
      {"PgUp", "rows 1-24 of 60", "Line 01"},         {"PgDn", "rows 25-48 of 60", "Line 25"},
      {"End", "rows 37-60 of 60", "Line 37"},         {"Up", "rows 36-59 of 60", "Line 36"},
      {"Down", "rows 37-60 of 60", "Line 37"},        {"PgDn", "rows 37-60 of 60", "Line 37"},
      {"Up", "rows 36-59 of 60", "Line 36"},          {"Home", "Home │ rows 1-24 of 60", "Line 01"},
      {"PgUp", "Home │ rows 1-24 of 60", "Line 01"},  {"Down", "BBS │ rows 2-25 of 60", "Line 02"},
  };
  for (const Step& step : steps) {
    if (step.key != nullptr) {
      tmux->SendKeys({step.key});
    }
    SCOPED_TRACE(step.key != nullptr ? step.key : "(the end)");
    ASSERT_TRUE(tmux->WaitFor(step.status)) << tmux->Capture();
    EXPECT_EQ(Line(tmux->Capture(), 1), step.first_row) << tmux->Capture();
  }
  ExpectLeavesCleanly(*tmux, "Escape");
}

// Where the view first stops, and what it shows there.
TEST_F(ScreenViewTest, FirstStopOfTheView) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* wait_for;
    int row;
    std::string starts;
  };
  const Case cases[] = {
      {"no page pauses after @NOPAUSE@", "@NOPAUSE@" + NumberedLines(60), "End │ rows 37-60 of 60",
       1, "Line 37"},
      // Empty lines fill a screenful as text does: the prompt comes before
      // the first line would scroll away unseen.
      {"empty lines count", NumberedLines(20) + std::string(10, '\n') + "Tail\r\n", "More │", 1,
       "Line 01"},
      // A prompt that does not fit after the cursor goes on the last row.
      {"@PAUSE@ at column 61", std::string(60, '-') + "@PAUSE@after", "Press a key", 25,
       " Press a key to go on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tmux = Show(dir_.Write("FILE.BBS", c.bytes));
    ASSERT_TRUE(tmux->WaitFor(c.wait_for)) << tmux->Capture();
    EXPECT_EQ(Line(tmux->Capture(), c.row).rfind(c.starts, 0), 0U) << tmux->Capture();
  }
}

// No byte of the file acts on the terminal: escape sequences, BEL and the
// other control bytes are drawn as their glyphs, and the title, the
// colours and the screen stay the viewer's.
TEST_F(ScreenViewTest, ControlBytesAreDrawnNeverSent) {
  // Octal escapes: three digits at most, so the letters after them stay.
  const std::string hostile =
      "A\033]2;pwned\007B\033[2JC\033[31mD\033[?1049lE\010F\014G\177H\233I\033[6n\r\n"
      "@1F@blue\033[0m\033[40mstill\033c\r\n";
  auto tmux = Show(dir_.Write("HOSTILE.BBS", hostile));
  ASSERT_TRUE(tmux->WaitFor("End │")) << tmux->Capture();
  const std::string screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 1), "A←]2;pwned•B←[2JC←[31mD←[?1049lE◘F♀G⌂H¢I←[6n") << screen;
  EXPECT_EQ(Line(screen, 2), "blue←[0m←[40mstill←c") << screen;
  const std::string colours = tmux->CaptureEscapes();
  EXPECT_EQ(ColoursAt(colours, 1, "D←"), "37/40");
  EXPECT_EQ(ColoursAt(colours, 2, "still"), "97/44");
  EXPECT_EQ(tmux->Tmux({"display", "-p", "-t", "0", "#{pane_title}"}).find("pwned"),
            std::string::npos);
  EXPECT_EQ(tmux->Tmux({"display", "-p", "-t", "0", "#{alternate_on}"}), "1\n")
      << "the viewer's screen was left";
  ExpectLeavesCleanly(*tmux, "q");
}

// What is not a code is shown as it stands; CR, LF and TAB place the text.
TEST_F(ScreenViewTest, TextThatIsNotACodeAndTheLayoutBytes) {
  const std::string file =
      "@1F@Blue@ZZ@x@1f@y@cls@z@@4E@Red\r\n"
      "@9E@Blink@07@\tTab\r\n"
      "12345\rab\r\n"
      "bare LF\nnext\r\n"
      "@0F@cut @PAUS";
  auto tmux = Show(dir_.Write("CODES.BBS", file));
  ASSERT_TRUE(tmux->WaitFor("End │ rows 1-6 of 6")) << tmux->Capture();
  const std::string screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 1), "Blue@ZZ@x@1f@y@cls@z@Red") << screen;
  EXPECT_EQ(Line(screen, 2), "Blink   Tab");
  EXPECT_EQ(Line(screen, 3), "ab345");
  EXPECT_EQ(Line(screen, 4), "bare LF");
  EXPECT_EQ(Line(screen, 5), "next");
  EXPECT_EQ(Line(screen, 6), "cut @PAUS");
  const std::string colours = tmux->CaptureEscapes();
  EXPECT_EQ(ColoursAt(colours, 1, "@ZZ@"), "97/44");
  EXPECT_EQ(ColoursAt(colours, 1, "Red"), "93/41");
  EXPECT_EQ(ColoursAt(colours, 2, "Blink"), "93/44+blink");
  EXPECT_EQ(ColoursAt(colours, 6, "@PAUS"), "97/40");
  ExpectLeavesCleanly(*tmux, "Q");
}

TEST_F(ScreenViewTest, CtrlCOrCtrlBackslashAtAPromptLeavesWith128PlusTheSignal) {
  const struct {
    const char* key;
    int status;
    const char* message;
  } kCases[] = {
      {"C-c", 130, "vespholo-view: interrupted by SIGINT"},
      {"C-\\", 131, "vespholo-view: interrupted by SIGQUIT"},
  };
  for (const auto& c : kCases) {
    auto tmux = Show(dir_.Write("LINES.BBS", NumberedLines(30)));
    ASSERT_TRUE(tmux->WaitFor("More │")) << tmux->Capture();
    ExpectLeavesCleanly(*tmux, c.key, c.status);
    EXPECT_NE(tmux->Capture().find(c.message), std::string::npos) << tmux->Capture();
  }
}

TEST_F(ScreenViewTest, SmallTerminalSaysSoAndEscapeOrQLeaves) {
  for (const char* key : {"Escape", "q"}) {
    SCOPED_TRACE(key);
    auto tmux = Show(dir_.Write("LINES.BBS", NumberedLines(3)), 70, 20);
    ASSERT_TRUE(tmux->WaitFor("vespholo-view needs a terminal of at least 80 columns and 24 rows"))
        << tmux->Capture();
    ASSERT_TRUE(tmux->WaitFor("press Escape or q to leave")) << tmux->Capture();
    tmux->SendKeys({key});
    EXPECT_EQ(tmux->WaitForExit(), 2);
    EXPECT_TRUE(
        tmux->WaitFor("vespholo-view: the screen view needs a terminal of at least 80 x 24"))
        << tmux->Capture();
  }
}

// xterm's default of 80 x 24 shows the file, the caller's 25th row scrolled
// to; a terminal shrunk to it while the file is shown lays the view out
// again, and one shrunk further still leaves on q.
TEST_F(ScreenViewTest, TwentyFourRowsShowTheFileAndAShrinkIsFollowed) {
  auto tmux = Show(dir_.Write("LINES.BBS", NumberedLines(60)), 80, 24);
  ASSERT_TRUE(tmux->WaitFor("More │")) << tmux->Capture();
  std::string screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 1), "Line 02") << screen;
  EXPECT_EQ(Line(screen, 23), "Line 24") << screen;
  EXPECT_EQ(Line(screen, 24), " More │ a key goes on │ q leaves │ PgUp looks back") << screen;
  tmux->SendKeys({"Space"});
  tmux->SendKeys({"Space"});
  ASSERT_TRUE(tmux->WaitFor("End │ rows 38-60 of 60")) << tmux->Capture();

  tmux->Resize(80, 25);
  ASSERT_TRUE(tmux->WaitFor("End │ rows 37-60 of 60")) << tmux->Capture();
  EXPECT_EQ(Line(tmux->Capture(), 25).rfind(" LINES.BBS End │", 0), 0U) << tmux->Capture();
  tmux->Resize(80, 24);
  ASSERT_TRUE(tmux->WaitFor("End │ rows 38-60 of 60")) << tmux->Capture();
  screen = tmux->Capture();
  EXPECT_EQ(Line(screen, 23), "Line 60") << screen;
  EXPECT_EQ(Line(screen, 24).rfind(" LINES.BBS End │", 0), 0U) << screen;

  tmux->Resize(79, 24);
  ASSERT_TRUE(tmux->WaitFor("press Escape or q to leave")) << tmux->Capture();
  screen = tmux->Capture();
  EXPECT_EQ(screen.find("Line"), std::string::npos) << "the notice stands alone\n" << screen;
  ExpectLeavesCleanly(*tmux, "q");
}

// Without a terminal, or without a file to show, the view does not start:
// status 2 and one line that says why.
TEST(ScreenViewWithoutTerminalTest, ExitsWithOneLineThatSaysWhy) {
  TempDir dir;
  dir.Write("HELLO1.BBS", "@1F@Hello\r\n@PAUSE@");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"HELLO1.BBS",
       "vespholo-view: the screen view needs a terminal (standard input and output "
       "on a terminal whose TERM is known and can place the cursor); --ansi, --html or "
       "--text write the file instead\n"},
      {"MISSING.BBS",
       "vespholo-view: cannot open display file \"MISSING.BBS\": No such file or directory\n"},
      {".", "vespholo-view: cannot open display file \".\": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const BinaryResult result = RunBinary(kView, {c.file}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace vh::testing
