/*
 * Runs the probe program inside a tmux pane and checks what the pane then holds: text, colours,
 * cursor, mouse and terminal modes, and the exit status. A fixture test starts a session, waits
 * until a known text is on the screen, sends keys or signals, and waits again, since the probe
 * runs in its own process and answers in its own time. The exit status tells how the probe ended:
 * 0 after Escape, 2 without a usable terminal, 3 when Escape leaves the size message, 130 after
 * Ctrl-C. Rows and columns given to the probe count from 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/pane.h"
#include "support/tmux_session.h"

namespace vh::test {
namespace {

// The macro comes from the build and holds the program itself. PaneProgram is given this plain
// value, while sessions start the full command below.
const std::string kProbe = TERMINAL_PROBE;
// The command line that starts it (under the emulator of a cross build).
const std::string kProbeCommand = ProgramCommand(kProbe);

// Turns a run of blanks and line ends into one blank and drops those in front, so that a
// comparison does not depend on where the screen breaks a line. A run at the end leaves one blank:
// "  a\n b  " becomes "a b ", which is why the expected texts below end in a blank.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      if (!out.empty() && out.back() != ' ') {
        out += ' ';
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Skips a test where tmux is missing; a skip in SetUp keeps the test's body from running. Tests
// that need no pane use plain TEST instead.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  // The default is 80 by 25, the smallest size the back end accepts. Tests append further
  // variables to the environment list, and LC_ALL is set as well as LANG because it outranks it.
  static TmuxSession::Options Utf8(int width = 80, int height = 25) {
    return {width, height, {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, ""};
  }
};

TEST_F(TerminalTest, GlyphsAndColoursAreWhereTheyBelong) {
  TmuxSession tmux(kProbeCommand, Utf8());
  ASSERT_TRUE(tmux.WaitFor("READY")) << tmux.Capture();
  const std::string text = tmux.Capture();
  // The window starts in column 5 and is 40 wide: 4 blanks, a corner, 38 lines, a corner and 36
  // blanks make up the 80 columns.
  EXPECT_EQ(
      CaptureLine(text, 2), "    ╒" + [] {
        std::string s;
        for (int i = 0; i < 38; ++i)
          s += "═";
        return s;
      }() + "╕" + std::string(36, ' '));
  // substr counts bytes, not columns: 4 blanks, 3 bytes for the frame, 1 blank and five glyphs of
  // 3 bytes each are 23 bytes.
  EXPECT_EQ(CaptureLine(text, 3).substr(0, 4 + 3 + 1 + 5 * 3), "    │ ☺♥▓█░");
  EXPECT_EQ(CaptureLine(text, 25).substr(0, 5), "READY");
  EXPECT_EQ(CaptureLine(text, 20).substr(0, 12), "DISPLAY 1008");

  const std::string colours = tmux.CaptureEscapes();
  // The answers are terminal colour codes, foreground before background. The low four bits of an
  // attribute choose the foreground, the next three the background, and the top bit blinks.
  // Attributes number blue 1 and red 4 where the terminal has them the other way round, so 1Eh has
  // background 44 and 4Fh has 41; bright foregrounds start at 90.
  EXPECT_EQ(ColoursAt(colours, 3, "☺♥▓█░"), "93/44");         // 1Eh: yellow on blue
  EXPECT_EQ(ColoursAt(colours, 3, "│"), "97/44");             // 1Fh: bright white on blue
  EXPECT_EQ(ColoursAt(colours, 4, "BRIGHT"), "97/41");        // 4Fh: bright white on red
  EXPECT_EQ(ColoursAt(colours, 5, "BLINK"), "93/40+blink");   // 8Eh
  EXPECT_EQ(ColoursAt(colours, 6, "GREY ON CYAN"), "37/46");  // 37h
  EXPECT_EQ(ColoursAt(colours, 25, "READY"), "30/47");        // 70h
  // The solid shadow: a blank in 07h right before the window's frame.
  EXPECT_EQ(ColoursAt(colours, 4, " │"), "37/40");
  // The same row without the blank: the match now starts on the frame instead of the shadow, so
  // the colours differ from those just above.
  EXPECT_EQ(ColoursAt(colours, 4, "│"), "97/44");
  // The probe puts the cursor at row 8, column 10, counted from 1. tmux counts from 0 and is asked
  // for the column first, hence 9,7.
  EXPECT_EQ(tmux.Tmux({"display-message", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}), "9,7\n");
}

// The cursor's shape does not show in a capture of the screen, so the pane's raw output is copied
// to a file and searched for the shape sequences. Whether the cursor is visible can be asked of
// tmux directly.
TEST_F(TerminalTest, CursorIsATallBlockInInsertModeAndALowBarOtherwise) {
  TmuxSession tmux(kProbeCommand, Utf8());
  ASSERT_TRUE(tmux.WaitFor("READY"));
  const std::string output = ::testing::TempDir() + "vh_cursor_" + std::to_string(::getpid());
  // The pipe is opened before Ctrl-B is sent, so the file holds the change to the low bar and what
  // follows it.
  tmux.Tmux({"pipe-pane", "-t", "0", "-O", "cat > " + ShellQuote(output)});
  const std::vector<std::string> cursor = {"display-message", "-p", "-t", "0", "#{cursor_flag}"};
  EXPECT_EQ(tmux.Tmux(cursor), "1\n");
  tmux.SendKeys({"C-b"});
  // The probe prints the KEYS row after acting on a key, so once the code is shown the cursor call
  // has been made.
  ASSERT_TRUE(tmux.WaitFor("KEYS 2 END"));
  tmux.SendKeys({"C-e"});
  ASSERT_TRUE(tmux.WaitFor("KEYS 2 5 END"));
  EXPECT_EQ(tmux.Tmux(cursor), "0\n");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  // Without a command, pipe-pane closes the pipe; this comes before the file is read.
  tmux.Tmux({"pipe-pane", "-t", "0"});
  std::ifstream in(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(output.c_str());
  const std::size_t low = bytes.find("\x1B[4 q");
  ASSERT_NE(low, std::string::npos) << "the low bar after Ctrl-B";
  // The search starts at the low bar, so a block shape sent before it does not count as the one
  // given back at the end.
  EXPECT_NE(bytes.find("\x1B[2 q", low), std::string::npos) << "the terminal's shape given back";
}

// With TERM=xterm there are eight colours and no codes from 90 up, so brightness has to travel as
// bold: 4Fh, 97/41 elsewhere, becomes 37/41+bold. Plain grey, 37h, must stay without it.
TEST_F(TerminalTest, EightColourTerminalShowsBrightColoursAsBold) {
  TmuxSession::Options options = Utf8();
  options.env.emplace_back("TERM", "xterm");
  TmuxSession tmux(kProbeCommand, options);
  ASSERT_TRUE(tmux.WaitFor("READY"));
  const std::string colours = tmux.CaptureEscapes();
  EXPECT_EQ(ColoursAt(colours, 4, "BRIGHT"), "37/41+bold");
  EXPECT_EQ(ColoursAt(colours, 3, "☺♥▓█░"), "33/44+bold");
  EXPECT_EQ(ColoursAt(colours, 6, "GREY ON CYAN"), "37/46");
  EXPECT_EQ(CaptureLine(tmux.Capture(), 20).substr(0, 12), "DISPLAY 1008");
}

// Dark grey (the see-through shadow's colour) is the terminal's bright
// black: colour 8 where there are sixteen, bold black where there are eight,
// never bold grey, which shows as bright white.
TEST_F(TerminalTest, DarkGreyIsBrightBlackWithSixteenColoursOrEight) {
  const struct {
    const char* term;
    const char* on_black;  // 08h
    const char* on_grey;   // 78h
  } kCases[] = {
      {"tmux-256color", "90/40", "90/47"},
      {"screen", "30/40+bold", "30/47+bold"},
      {"xterm", "30/40+bold", "30/47+bold"},
  };
  // A fresh session for each terminal type, because the probe reads TERM from its environment at
  // the start. The type is added to the messages to tell the rounds apart.
  for (const auto& c : kCases) {
    TmuxSession::Options options = Utf8();
    options.env.emplace_back("TERM", c.term);
    TmuxSession tmux(kProbeCommand, options);
    ASSERT_TRUE(tmux.WaitFor("READY")) << c.term;
    const std::string colours = tmux.CaptureEscapes();
    EXPECT_EQ(ColoursAt(colours, 21, "DARK GREY"), c.on_black) << c.term;
    EXPECT_EQ(ColoursAt(colours, 21, "ON GREY"), c.on_grey) << c.term;
    // The check on the other side: ordinary grey must not change along with dark grey.
    EXPECT_EQ(ColoursAt(colours, 6, "GREY ON CYAN"), "37/46") << c.term;
    tmux.SendKeys({"Escape"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << c.term;
  }
}

// Sends named keys, typed text and a raw sequence, and compares the codes in the order sent.
// Ctrl-S and Ctrl-Q must arrive as 19 and 17 rather than stop and start the output, and Enter as
// 13, distinct from Ctrl-J's 10. The letter é arrives as 130, its code page 437 byte. Alt-X, the
// raw shifted Up and the euro sign share the code 65281.
TEST_F(TerminalTest, TypedKeysArriveAsTheirCodes) {
  TmuxSession tmux(kProbeCommand, Utf8());
  ASSERT_TRUE(tmux.WaitFor("READY"));
  tmux.SendKeys({"Up", "Home", "F1", "BSpace"});
  tmux.SendText("é");
  tmux.SendKeys(
      {"M-x", "C-s", "C-q", "Enter", "C-j", "Tab", "BTab", "End", "DC", "PPage", "NPage"});
  tmux.SendRaw("\x1B[1;2A");
  tmux.SendText("€x");
  const std::string expected =
      "KEYS 65464 65465 65477 8 130 65281 19 17 13 10 9 65521 65457 65453 65463 65455 65281 "
      "65281 120 END ";
  std::string shown;
  // The list is 98 characters long and runs from row 12 into row 13, so both rows are joined
  // before comparing. The last text seen stays in shown, and the check after the wait prints it if
  // the codes never match.
  WaitUntil([&] {
    const std::string text = tmux.Capture();
    shown = Squeezed(CaptureLine(text, 12) + CaptureLine(text, 13));
    return shown == expected;
  });
  EXPECT_EQ(shown, expected);
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << "a lone Escape ends the probe";
  EXPECT_TRUE(tmux.WaitFor("probe ended, keys: 65464"));
}

// After the probe ends, the pane's shell keeps its status, lists the three terminal modes one word
// at a time, and leaves with that same status. grep -x takes whole words, so a mode that is still
// off appears with its minus sign and breaks the expected "ixon icanon echo".
TEST_F(TerminalTest, CtrlCEndsTheRunWithTheTerminalRestored) {
  TmuxSession tmux(kProbeCommand +
                       "; st=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo -e ixon "
                       "-e -icanon -e -echo -e -ixon | tr '\\n' ' '; echo; (exit $st)",
                   Utf8());
  ASSERT_TRUE(tmux.WaitFor("READY"));
  tmux.SendKeys({"C-c"});
  // The probe returns 128 plus the pending signal, and SIGINT is 2.
  EXPECT_EQ(tmux.WaitForExit(), 130);
  ASSERT_TRUE(tmux.WaitFor("probe interrupted"));
  const std::string text = tmux.Capture();
  EXPECT_EQ(text.find("READY"), std::string::npos) << "the program's screen is gone";
  EXPECT_NE(text.find("ixon icanon echo"), std::string::npos) << text;
}

TEST_F(TerminalTest, TooSmallTerminalSaysSoUntilItIsLargeEnough) {
  TmuxSession tmux(kProbeCommand, Utf8(70, 20));
  ASSERT_TRUE(tmux.WaitFor("Escape")) << tmux.Capture();
  // Squeezed removes the message's line breaks and position, which leaves the wording and the size
  // to compare.
  EXPECT_EQ(Squeezed(tmux.Capture()),
            "vespholo needs a terminal of at least 80 columns and 25 rows; this one is 70x20. "
            "Make it larger, or press Escape to leave. ");
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitFor("READY")) << tmux.Capture();
  // The change of size must not have reached the probe as a key.
  EXPECT_EQ(CaptureLine(tmux.Capture(), 12).find("KEYS"), std::string::npos);
  // Smaller again while it runs: the message comes back, then the screen.
  tmux.Resize(60, 25);
  ASSERT_TRUE(tmux.WaitFor("this one is 60x25"));
  tmux.Resize(90, 30);
  // The probe draws READY once, at its start, so its return here means that the back end has
  // repainted the screen.
  ASSERT_TRUE(tmux.WaitFor("READY"));
  EXPECT_EQ(CaptureLine(tmux.Capture(), 3).substr(0, 4 + 3 + 1 + 5 * 3), "    │ ☺♥▓█░")
      << "top left on a larger terminal";
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalTest, UnknownTerminalIsNotTaken) {
  TmuxSession::Options options = Utf8();
  options.env.emplace_back("TERM", "no-such-terminal");
  TmuxSession tmux(kProbeCommand, options);
  // Run gives up with 2 before it opens the back end, so the message on standard error stays
  // readable in the pane.
  EXPECT_EQ(tmux.WaitForExit(), 2);
  EXPECT_TRUE(tmux.WaitFor("terminal_probe: no terminal to draw on"));
}

// Needs no tmux: the shell run by std::system gives the probe /dev/null for input and output. The
// exit status has a meaning only after WIFEXITED has confirmed a normal end.
TEST(TerminalProbeTest, OutputThatIsNoTerminalIsNotTaken) {
  const int status = std::system((kProbeCommand + " </dev/null >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(TerminalTest, EscapeLeavesTheTooSmallMessage) {
  TmuxSession tmux(kProbeCommand, Utf8(70, 20));
  ASSERT_TRUE(tmux.WaitFor("Escape"));
  tmux.SendKeys({"Escape"});
  // WaitForSize returned false, and Run answers 3, which differs from the 0 of an Escape typed at
  // the probe's own screen.
  EXPECT_EQ(tmux.WaitForExit(), 3);
}

TEST_F(TerminalTest, MouseReportsAreOnOnlyWhileAsked) {
  TmuxSession tmux(kProbeCommand + " mouse", Utf8());
  ASSERT_TRUE(tmux.WaitFor("MOUSE ON")) << tmux.Capture();
  const std::vector<std::string> flags = {"display-message", "-p", "-t", "0",
                                          "#{mouse_button_flag}#{mouse_sgr_flag}"};
  EXPECT_EQ(tmux.Tmux(flags), "11\n");
  // A mouse report carries button, column and row, counted from 1, and a capital M for a press.
  // The probe shows positions in steps of 8 from 0: column 21 gives 20 * 8 = 160 and row 10 gives
  // 9 * 8 = 72.
  tmux.SendRaw("\x1B[<0;21;10M");
  ASSERT_TRUE(tmux.WaitFor("MOUSE DOWN 160,72")) << tmux.Capture();
  // 32 added to the button number marks movement with the button held; the small m below marks the
  // release.
  tmux.SendRaw("\x1B[<32;23;11M");
  ASSERT_TRUE(tmux.WaitFor("MOUSE DOWN 176,80")) << "held while it moves";
  tmux.SendRaw("\x1B[<0;23;11m");
  ASSERT_TRUE(tmux.WaitFor("MOUSE UP 176,80"));
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("KEYS 65456 END"));
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  // tmux still answers for the pane after the probe has ended, and both modes must be off again.
  EXPECT_EQ(tmux.Tmux(flags), "00\n");
}

TEST_F(TerminalTest, NoColorOrAColourlessTerminalGivesAMonochromeDisplay) {
  const std::pair<std::string, std::string> kCases[] = {{"NO_COLOR", "1"}, {"TERM", "vt100"}};
  for (const auto& setting : kCases) {
    TmuxSession::Options options = Utf8();
    options.env.push_back(setting);
    TmuxSession tmux(kProbeCommand, options);
    ASSERT_TRUE(tmux.WaitFor("READY")) << setting.first;
    EXPECT_EQ(CaptureLine(tmux.Capture(), 20).substr(0, 12), "DISPLAY 9008") << setting.first;
    const std::string colours = tmux.CaptureEscapes();
    // READY is drawn in 70h, black on grey. Without colours that becomes reverse video over the
    // terminal's default colours, 39 and 49.
    EXPECT_EQ(ColoursAt(colours, 25, "READY"), "39/49+reverse") << setting.first;
    EXPECT_EQ(colours.find("44m"), std::string::npos) << setting.first << ": no colours at all";
    tmux.SendKeys({"Escape"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << setting.first;
  }
}

TEST_F(TerminalTest, CtrlZHandsTheTerminalBackAndRedrawsOnResume) {
  TmuxSession tmux(kProbeCommand, Utf8());
  ASSERT_TRUE(tmux.WaitFor("READY"));
  // Ctrl-Z stops the pane's foreground process group: the probe and the
  // shell that waits for it. Both go on, as after fg.
  const std::optional<OwnProcess> shell = tmux.PaneShell();
  // Both processes are looked up while the probe runs, before Ctrl-Z, as each needs its own
  // SIGCONT later.
  const std::optional<OwnProcess> probe = tmux.PaneProgram(kProbe);
  ASSERT_TRUE(shell && probe) << "the probe is not the pane's shell's child";
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(WaitUntil([&] { return tmux.Capture().find("READY") == std::string::npos; }))
      << "the screen is handed back while stopped";
  shell->Signal(SIGCONT);
  probe->Signal(SIGCONT);
  ASSERT_TRUE(tmux.WaitFor("READY")) << "redrawn on resume";
  tmux.SendKeys({"Up"});
  // Up is the one key listed, so Ctrl-Z was not handed to the probe as a key.
  ASSERT_TRUE(tmux.WaitFor("KEYS 65464 END"));
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalTest, ShellGetsTheTerminalInItsNormalModeAndTheScreenComesBack) {
  TmuxSession::Options options = Utf8();
  options.env.emplace_back("SHELL", "/bin/sh");
  options.env.emplace_back("PS1", "shell$ ");
  TmuxSession tmux(kProbeCommand + " mouse", options);
  ASSERT_TRUE(tmux.WaitFor("MOUSE ON"));
  tmux.SendKeys({"C-o"});
  ASSERT_TRUE(tmux.WaitFor("shell$")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("READY"), std::string::npos);
  const std::vector<std::string> flags = {"display-message", "-p", "-t", "0",
                                          "#{mouse_button_flag}#{alternate_on}"};
  EXPECT_EQ(tmux.Tmux(flags), "00\n") << "no mouse reports and the normal screen in the shell";
  // grep prints a mode only if it is off. The end mark is computed, so the typed command shows
  // D$((1+1)) and D2 appears only once the command has run.
  tmux.SendText(
      "stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e -echo -e -ixon; echo D$((1+1))");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("D2")) << tmux.Capture();
  // The newline in front ties the word to the start of a row, where grep prints it; the typed
  // command contains the same words further along.
  for (const char* flag : {"\n-icanon", "\n-echo", "\n-ixon"}) {
    EXPECT_EQ(tmux.Capture().find(flag), std::string::npos) << tmux.Capture();
  }
  tmux.SendText("exit");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("READY")) << "redrawn after the shell";
  EXPECT_EQ(tmux.Tmux(flags), "11\n");
  tmux.SendKeys({"Up"});
  // 15 is Ctrl-O, added to the list after the shell ends. Nothing typed into the shell may turn up
  // between it and Up.
  ASSERT_TRUE(tmux.WaitFor("KEYS 15 65464 END"));
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalTest, VanishedTerminalEndsTheRun) {
  // Declared outside the block so that the process can still be watched after the session is
  // destroyed.
  std::optional<OwnProcess> probe;
  {
    TmuxSession tmux(kProbeCommand, Utf8());
    ASSERT_TRUE(tmux.WaitFor("READY"));
    probe = tmux.PaneProgram(kProbe);
    ASSERT_TRUE(probe) << "the probe is not the pane's shell's child";
  }  // the server and its terminal go away here
  const bool ended = WaitUntil([&] { return !probe->Running(); });
  EXPECT_TRUE(ended) << "the probe still runs without its terminal";
  if (!ended) {
    // A failed test must not leave the probe running behind it.
    probe->Signal(SIGKILL);
  }
}

TEST_F(TerminalTest, OutsideAUtf8LocaleTheLineDrawingSetServes) {
  TmuxSession tmux(kProbeCommand, {80, 25, {{"LANG", "C"}, {"LC_ALL", "C"}}, ""});
  ASSERT_TRUE(tmux.WaitFor("READY"));
  const std::string text = tmux.Capture();
  // The frame in the DEC line-drawing set: l, q, k are its corner and line.
  EXPECT_EQ(CaptureLine(text, 2).substr(0, 7), "    lqq") << text;
  // The two glyphs without a counterpart in the set become question marks, both shades become a,
  // and the full block becomes 0. Here every character is a single byte, so 11 bytes are 11
  // columns.
  EXPECT_EQ(CaptureLine(text, 3).substr(0, 11), "    x ??a0a") << "▓ is a checker board, █ a block";
  // 0Eh is the control character that shifts to the other character set; the frame's letters must
  // follow it directly.
  EXPECT_NE(tmux.CaptureEscapes().find("\x0Elqqq"), std::string::npos);
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
}  // namespace vh::test
