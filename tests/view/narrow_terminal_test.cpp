// vespholo-view writing to a terminal, in tmux: every byte that reaches it
// is recorded. On a terminal whose character set is not UTF-8 (LC_ALL=C)
// none may be one such a terminal takes for a control code; on any, ANSI
// art is refused with a hint, and the text comes in colours when asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/tmux_session.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

const std::string kView = VESPHOLO_VIEW_BINARY_PATH;

// 9Bh then "6n" asks a terminal that takes 9Bh for CSI where its cursor is;
// it answers by typing the answer. ESC is drawn as a glyph, never sent.
constexpr std::string_view kFile =
    "@1F@Callers \x9B"
    "6n \xC4\xB3\xDB\x1B[2J end\r\n@PAUSE@";

bool AllAscii(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class NarrowTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    dir_.Write("HELLO1.BBS", std::string(kFile));
  }

  struct Run {
    int status = -1;
    std::string written;  // every byte the terminal got while the viewer ran
    std::string screen;
  };

  // Runs the viewer with `args` in a terminal of locale `locale`, recording
  // from its first byte; `then` follows the viewer on its command line (a
  // pipe, say).
  Run View(const std::string& args,
           const std::string& locale,
           const std::string& then = "",
           std::vector<std::pair<std::string, std::string>> env = {}) {
    TmuxSession::Options options;
    options.cwd = dir_.path();
    options.env = {{"LANG", locale}, {"LC_ALL", locale}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    TmuxSession tmux("read -r _; " + ProgramCommand(kView) + " " + args + then, options);
    tmux.RecordOutput();
    tmux.SendKeys({"Enter"});
    Run run;
    run.status = tmux.WaitForExit().value_or(-1);
    run.written = tmux.RecordedOutput();
    run.screen = tmux.Capture();
    return run;
  }

  TempDir dir_;
};

TEST_F(NarrowTerminalTest, TextAndPageAreAsciiAndAnsiArtIsRefused) {
  const Run text = View("--text HELLO1.BBS", "C");
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(AllAscii(text.written)) << text.written;
  EXPECT_NE(text.screen.find("Callers ?6n ????[2J end"), std::string::npos) << text.screen;

  const Run page = View("--html HELLO1.BBS", "C");
  EXPECT_EQ(page.status, 0);
  EXPECT_TRUE(AllAscii(page.written));
  EXPECT_NE(page.written.find("Callers &#xA2;6n &#x2500;&#x2502;&#x2588;&#x2190;[2J end"),
            std::string::npos);

  const Run art = View("--ansi HELLO1.BBS", "C");
  EXPECT_EQ(art.status, 2);
  EXPECT_TRUE(AllAscii(art.written));
  EXPECT_NE(art.screen.find("vespholo-view: --ansi writes code page 437 art"), std::string::npos)
      << art.screen;
  EXPECT_EQ(art.written.find("SAUCE00"), std::string::npos) << "nothing of the art was written";

  // -o naming the terminal's own device is the terminal all the same.
  const Run to_tty = View("--text -o /dev/tty HELLO1.BBS", "C");
  EXPECT_EQ(to_tty.status, 0);
  EXPECT_TRUE(AllAscii(to_tty.written)) << to_tty.written;
  EXPECT_NE(to_tty.screen.find("Callers ?6n ????[2J end"), std::string::npos) << to_tty.screen;
  EXPECT_EQ(View("--ansi -o /dev/tty HELLO1.BBS", "C").status, 2);

  // To a file or a pipe the art is what it always is.
  const Run to_file = View("--ansi -o HELLO1.ANS HELLO1.BBS", "C");
  EXPECT_EQ(to_file.status, 0);
  EXPECT_NE(ReadFile(dir_ / "HELLO1.ANS")
                .find("Callers \x9B"
                      "6n \xC4\xB3\xDB"),
            std::string::npos);
}

TEST_F(NarrowTerminalTest, Utf8TerminalStillGetsTheGlyphs) {
  const Run text = View("--text HELLO1.BBS", "C.UTF-8");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.written.find("Callers ¢6n ─│█←[2J end"), std::string::npos) << text.written;
}

// A UTF-8 terminal shows code page 437 and the SAUCE record as nonsense:
// the art is refused there too, with the ways that work.
TEST_F(NarrowTerminalTest, AnsiArtIsRefusedOnAUtf8TerminalWithAHint) {
  const Run art = View("--ansi HELLO1.BBS", "C.UTF-8");
  EXPECT_EQ(art.status, 2);
  EXPECT_EQ(art.written.find("SAUCE00"), std::string::npos) << "nothing of the art was written";
  for (const char* hint : {"give -o FILE or a pipe", "--text --color"}) {
    EXPECT_NE(art.written.find(hint), std::string::npos) << hint << "\n" << art.written;
  }
  // Into a pipe the art is written as it always is.
  const Run piped = View("--ansi HELLO1.BBS", "C.UTF-8", " | grep -ac SAUCE00");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(vh::test::CaptureLine(piped.screen, 2), "1") << piped.screen;
}

// --text --color shows the bulletin's colours in any terminal: always
// through less -R, by itself on the terminal with auto, and not with
// NO_COLOR or into a pipe.
TEST_F(NarrowTerminalTest, TextInItsColours) {
  dir_.Write("COLOURS.BBS", "@1F@Blue title@07@\r\n@4E@Warning\r\nplain@07@ grey\r\n");
  const struct {
    const char* name;
    std::string args;
    std::string then;
    std::vector<std::pair<std::string, std::string>> env;
    bool coloured;
  } kCases[] = {
      {"always, through less -R",
       "--text --color=always COLOURS.BBS",
       " | less -R -X -E",
       {},
       true},
      {"auto on the terminal", "--text --color=auto COLOURS.BBS", "", {}, true},
      {"auto, NO_COLOR set", "--text --color=auto COLOURS.BBS", "", {{"NO_COLOR", "1"}}, false},
      {"auto into a pipe", "--text --color=auto COLOURS.BBS", " | cat", {}, false},
      {"without --color", "--text COLOURS.BBS", "", {}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Run run = View(c.args, "C.UTF-8", c.then, c.env);
    ASSERT_NE(run.screen.find("Blue title"), std::string::npos) << run.screen;
    EXPECT_EQ(run.written.find("\x1b[0;97;44mBlue title") != std::string::npos, c.coloured)
        << run.written;
    EXPECT_EQ(run.written.find("\x1b[0;93;41mWarning") != std::string::npos, c.coloured);
  }
}

}  // namespace
}  // namespace vh::testing
