// What setup leaves behind, on the built program in a real terminal: the
// configuration, an empty hide list where there is none, and lines on the
// restored terminal that say where they went.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "e2e/binary_runner.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

// Each case runs the setup program in a tmux session inside a new directory, answers its questions
// by key presses, and waits for it to exit. Only then are the terminal's text, the bytes of the
// configuration and the directory's listing compared with the case. Padded gives the layout of one
// configuration field: the text brought to exactly 140 characters with spaces, cut if longer, then
// CR LF, so 142 bytes in all.
std::string Padded(std::string value) {
  value.resize(140, ' ');
  return value + "\r\n";
}

TEST(SetupFilesTest, SetupWritesTheConfigurationAndAHideListAndSaysWhere) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const struct {
    const char* name;
    std::string hide_list_name;  // an existing hide list, or none
    std::string bulletin_typed;  // replaces the default; empty keeps it
    std::string log_typed;
    // On the terminal after the screens, each broken at blanks into lines
    // of 80 columns or less; "@" is the directory.
    std::vector<std::string> lines;
    std::vector<std::string> not_shown;
  } kCases[] = {
      {"defaults, no hide list",
       "",
       "",
       "",
       {"Wrote @/vespholo.cfg", "Wrote @/noshow.lst (empty, so it hides nobody)",
        "The bulletin path \"C:\\WC30\\DISP\\HELLO1.BBS\" looks like a DOS path; give the Linux "
        "path of the file (run \"vespholo setup\" again, or edit @/vespholo.cfg)",
        "The activity log's path \"C:\\WC30\\ACTIVITY.001\" looks like a DOS path; give the "
        "Linux path of the file (run \"vespholo setup\" again, or edit @/vespholo.cfg)"},
       {"directory"}},
      {"Linux paths, a hide list from a DOS board",
       "NOSHOW.LST",
       "@/hello1.bbs",
       "/srv/bbs/activity.001",
       {"Wrote @/vespholo.cfg"},
       {"noshow.lst", "DOS path", "directory"}},
      {"a bulletin directory that is not there",
       "NOSHOW.LST",
       "DISP/HELLO1.BBS",
       "ACTIVITY.001",
       {"Wrote @/vespholo.cfg",
        "The bulletin's directory @/DISP does not exist: make it, owned by the board's user, "
        "before the first run (mkdir -p @/DISP)"},
       {}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // The directory as the program sees it, links resolved.
    const std::string where = std::filesystem::canonical(dir.path()).string();
    if (!c.hide_list_name.empty()) {
      dir.Write(c.hide_list_name, "SYSOP\r\n");
    }
    const auto here = [&](std::string text) {
      for (std::size_t p; (p = text.find('@')) != std::string::npos;) {
        text.replace(p, 1, where);
      }
      return text;
    };
    TmuxSession::Options options;
    options.width = 240;
    options.height = 25;
    options.cwd = dir.path();
    TmuxSession tmux(ProgramCommand(VESPHOLO_BINARY_PATH) + " setup", options);
    ASSERT_TRUE(tmux.WaitFor("BEGIN INSTALATION PROCEDURE")) << c.name << tmux.Capture();
    tmux.SendKeys({"Down", "Enter"});
    for (const std::string* typed : {&c.bulletin_typed, &c.log_typed}) {
      const bool log = typed == &c.log_typed;
      ASSERT_TRUE(tmux.WaitFor(log ? "I need the path to your activity log:"
                                   : "Enter Path To Your Hellox.bbs FILE"))
          << c.name << tmux.Capture();
      if (!typed->empty()) {
        tmux.SendKeys({"C-End"});
        tmux.SendText(here(*typed));
      }
      tmux.SendKeys({"Enter"});
      if (!log) {
        ASSERT_TRUE(tmux.WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux.Capture();
        tmux.SendKeys({"Enter"});
      }
    }
    ASSERT_EQ(tmux.WaitForExit(10000), 0) << c.name << tmux.Capture();
    const std::string after = tmux.Capture();
    EXPECT_EQ(after.find("Thank you for trying"), std::string::npos) << "screen not restored";
    // The lines on the terminal, joined again where they were broken.
    std::string joined;
    std::istringstream shown(after);
    for (std::string line; std::getline(shown, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) {
        continue;
      }
      const std::size_t columns =
          std::count_if(line.begin(), line.end(), [](char b) { return (b & 0xC0) != 0x80; });
      EXPECT_TRUE(columns <= 80 || line.find(' ') == std::string::npos)
          << c.name << ": wider than 80 columns: " << line;
      joined += line + " ";
    }
    std::size_t at = 0;
    for (const std::string& expected : c.lines) {
      const std::string line = here(expected);
      const std::size_t found = joined.find(line + " ", at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << line << "\n" << after;
      at = found == std::string::npos ? at : found;
    }
    for (const std::string& text : c.not_shown) {
      EXPECT_EQ(after.find(text), std::string::npos) << c.name << ": " << text << "\n" << after;
    }
    const std::string bulletin =
        c.bulletin_typed.empty() ? "C:\\WC30\\DISP\\HELLO1.BBS" : here(c.bulletin_typed);
    const std::string log = c.log_typed.empty() ? "C:\\WC30\\ACTIVITY.001" : c.log_typed;
    EXPECT_EQ(ReadFile(dir / "vespholo.cfg"),
              "----RESERVED---\r\n" + Padded(bulletin) + Padded(log) + Padded("Gullmere"))
        << c.name;
    if (c.hide_list_name.empty()) {
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"noshow.lst", "vespholo.cfg"}));
      EXPECT_EQ(ReadFile(dir / "noshow.lst"), "");
    } else {
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{c.hide_list_name, "vespholo.cfg"}));
      EXPECT_EQ(ReadFile(dir / c.hide_list_name), "SYSOP\r\n") << "the hide list stays as it was";
    }
  }
}

// A help file past its bounds (a file of 200 MB where OUTPUT.HLP should
// be) is refused at once: F1 shows why in the help window, Escape goes
// back to the field.
TEST(SetupFilesTest, HelpFilePastItsBoundsIsRefusedAtOnceAndTheWindowSaysWhy) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  TempDir dir;
  std::filesystem::create_directory(dir / "h");
  dir.Write("h/OUTPUT.HLP", "THE BULLETIN FILE\r\n");
  // Sparse: the size is what is refused, before a byte is read.
  std::filesystem::resize_file(dir / "h/OUTPUT.HLP", 200ULL << 20);
  TmuxSession::Options options;
  options.cwd = dir.path();
  options.env = {{"HELP", "h"}, {"LC_ALL", "C.UTF-8"}};
  TmuxSession tmux(ProgramCommand(VESPHOLO_BINARY_PATH) + " setup", options);
  ASSERT_TRUE(tmux.WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux.Capture();
  tmux.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux.Capture();
  tmux.SendKeys({"F1"});
  ASSERT_TRUE(tmux.WaitFor("The help on \"OUTPUT\" cannot be shown:", 2000)) << tmux.Capture();
  const std::string shown = tmux.Capture();
  EXPECT_NE(shown.find("help file \"h/OUTPUT.HLP\" is 200 MB; a help file is at most"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("THE BULLETIN FILE"), std::string::npos) << shown;
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(WaitUntil([&] {
    return tmux.Capture().find("cannot be shown") == std::string::npos;
  })) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("MAIN MENU")) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(10000), 0) << tmux.Capture();
}

}  // namespace
}  // namespace vh::testing
