/*
 * Drives the kit's help window with scripted keys and checks what stood on the screen at each key
 * read. A test writes topic files into a temporary tree, scripts its keys, calls ShowHelp and then
 * reads the recorded shots, so the whole script must be in place before the call and must end by
 * closing the window. Shot 0 is the screen before the first key acts, and shot n shows what key n
 * did. The last test needs no kit: it checks the search directories taken from the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/display/keys.h"
#include "platform/kit/kit.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/recording_backend.h"

namespace vh::kit {
namespace {

namespace fs = std::filesystem;

// The process id and the test's name keep runs side by side out of each other's files, and
// remove_all clears what an earlier run may have left. It must be called while a test is running,
// because gtest has no current test info otherwise.
fs::path FreshDirectory() {
  const fs::path root =
      fs::temp_directory_path() / ("vh_help_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root / "first");
  fs::create_directories(root / "second");
  return root;
}

// Row `row` (1-based) of a kept screen. The help text starts at byte 11 of a
// row: seven blanks, the frame's three bytes of UTF-8 and a blank.
std::string Row(const std::string& screen, int row) {
  // Each step passes one line end, so the text must have at least `row` rows; a failed find gives
  // npos, and adding 1 would wrap to the first row.
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = screen.find('\n', start) + 1;
  }
  return screen.substr(start, screen.find('\n', start) - start);
}

bool Shows(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The order of the members matters: root_ must exist before kit_ builds its search list from it,
// and backend_ before the kit that draws through it.
class HelpTest : public ::testing::Test {
 protected:
  HelpTest() {
    backend_.Watch(kit_.screen());
    // Bounds the wait for a key, so that a script that is one key short ends the test instead of
    // hanging it.
    backend_.set_idle_limit(100);
  }
  ~HelpTest() override { fs::remove_all(root_); }

  void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // ShowHelp looks for them. Binary mode keeps CR LF and Ctrl-Z as given.
    std::ofstream(root_ / dir / name, std::ios::binary) << bytes;
  }
  // Characters and attributes together, so that comparing two of these also catches a colour that
  // was not restored.
  std::string Screen() { return kit_.screen().TextSnapshot() + kit_.screen().AttrSnapshot(); }

  fs::path root_ = FreshDirectory();
  // The screen as it was each time the kit read a key.
  const std::string& Shown(std::size_t i) const { return backend_.shots().at(i).text; }

  vh::testing::RecordingBackend backend_;
  // The first directory is never created, so a lookup has to pass over it and go on.
  Kit kit_{backend_, HelpDirs{{(root_ / "missing").string(), (root_ / "first").string(),
                               (root_ / "second").string()}}};
};

TEST_F(HelpTest, DirectTopicShowsItsFileWhateverItsCaseAndRestoresTheScreen) {
  Write("second", "output.hlp", "THE BULLETIN FILE\r\n\tis written\r\nwhere you say.\r\n");
  Write("first", "OUTPUT.TXT", "not a help file");
  // Text below the window and a cursor away from its start give the later comparison something to
  // lose if the restoring is incomplete.
  kit_.PrintAt({.row = 5, .col = 10}, "under the window", 0x24);
  kit_.console().MoveCursor(22, 30);
  const std::string before = Screen();
  backend_.ScriptKeys({keys::kEscape});
  kit_.ShowHelp({.topic = "OUTPUT", .direct = true});
  ASSERT_EQ(backend_.shots().size(), 1u);
  const std::string& shown = Shown(0);
  // The row is 80 columns: 7 blanks, the frame, 1 blank, 17 letters of text, 44 blanks, the frame
  // and 9 blanks. That leaves 60 columns for text between the two margins.
  EXPECT_EQ(Row(shown, 4), std::string(7, ' ') + "║ THE BULLETIN FILE" + std::string(44, ' ') +
                               "║" + std::string(9, ' '));
  // Nine blanks follow the frame: the margin and the eight columns to which the tab at the start
  // of the line expands.
  EXPECT_TRUE(Shows(Row(shown, 5), "║         is written ")) << Row(shown, 5);
  EXPECT_TRUE(Shows(Row(shown, 6), "║ where you say. ")) << Row(shown, 6);
  EXPECT_TRUE(Shows(Row(shown, 3), " Help ")) << "the default title";
  EXPECT_TRUE(Shows(Row(shown, 21), " Esc: close "));
  // These two are the code page 437 glyphs of CR and LF, which would show if the line ends were
  // drawn as text.
  EXPECT_FALSE(Shows(shown, "♪")) << "CR LF ends a line";
  EXPECT_FALSE(Shows(shown, "◙"));
  EXPECT_EQ(Screen(), before);
  EXPECT_TRUE(kit_.screen().cursor().visible);
  EXPECT_EQ(kit_.screen().cursor().row, 22);
}

TEST_F(HelpTest, FirstDirectoryHoldingTheTopicWinsAndTheTitleIsShown) {
  // The two names differ in case from each other and from the topic, so only the order of the
  // directories can decide.
  Write("first", "Path.Hlp", "from the first\n");
  Write("second", "PATH.HLP", "from the second\n");
  backend_.ScriptKeys({keys::kEscape});
  kit_.ShowHelp({.attr = 0x70, .title = "ACTIVITY LOG", .topic = "path", .direct = true});
  ASSERT_EQ(backend_.shots().size(), 1u);
  EXPECT_TRUE(Shows(Row(Shown(0), 4), "from the first"));
  EXPECT_TRUE(Shows(Row(Shown(0), 3), " ACTIVITY LOG "));
}

TEST_F(HelpTest, MissingTopicShowsAShortMessageAndReturns) {
  backend_.ScriptKeys({keys::kEscape});
  const std::string before = Screen();
  kit_.ShowHelp({.topic = "BBSNAM", .direct = true});
  ASSERT_EQ(backend_.shots().size(), 1u);
  EXPECT_TRUE(Shows(Row(Shown(0), 4), "There is no help on \"BBSNAM\" here."));
  EXPECT_TRUE(Shows(Row(Shown(0), 6), "BBSNAM.HLP was not found in:"));
  EXPECT_EQ(Screen(), before);
}

TEST_F(HelpTest, TopicThatIsNoFileNameIsMissing) {
  Write("first", "SECRET.HLP", "x\n");
  // The directory "first" does exist, so these topics would lead somewhere if they were simply
  // joined to a path.
  for (const char* topic : {"../first", "..", "a/b"}) {
    backend_.ClearShots();
    backend_.ScriptKeys({keys::kEscape});
    kit_.ShowHelp({.topic = topic, .direct = true});
    ASSERT_EQ(backend_.shots().size(), 1u) << topic;
    EXPECT_TRUE(Shows(Shown(0), "There is no help on")) << topic;
  }
}

TEST_F(HelpTest, LongTextScrollsAndStopsAtItsEnds) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    // Adding 100 and dropping the first digit gives two digits throughout: 1 becomes 101 and then
    // "01". Each line is thus 7 bytes, the length cut out below.
    text += "line " + std::to_string(100 + i).substr(1) + "\r\n";
  }
  Write("first", "LONG.HLP", text);
  backend_.ScriptKeys({keys::kUp, keys::kDown, keys::kPgDn, keys::kEnd, keys::kDown, keys::kPgUp,
                       keys::kHome, keys::kEscape});
  kit_.ShowHelp({.topic = "LONG", .direct = true});
  std::vector<std::string> tops;  // first and last shown line of each screen
  for (const auto& shot : backend_.shots()) {
    const std::string& screen = shot.text;
    tops.push_back(Row(screen, 4).substr(11, 7) + "/" + Row(screen, 20).substr(11, 7));
  }
  // Rows 4 to 20 hold 17 lines, so a page moves 16 and the last possible top line is 40 - 17 + 1 =
  // 24. PgDn goes from 2 to 18, and PgUp from 24 to 8.
  EXPECT_EQ(tops, (std::vector<std::string>{
                      "line 01/line 17",  // at first
                      "line 01/line 17",  // Up at the top: nothing
                      "line 02/line 18",  // Down
                      "line 18/line 34",  // PgDn: a page less one line
                      "line 24/line 40",  // End
                      "line 24/line 40",  // Down at the end: nothing
                      "line 08/line 24",  // PgUp
                      "line 01/line 17",  // Home
                  }));
  EXPECT_TRUE(Shows(Row(Shown(0), 21), "PgUp PgDn"));
}

TEST_F(HelpTest, LongLinesBreakAtABlankAndCtrlZEndsTheText) {
  Write("first", "WRAP.HLP",
        std::string(50, 'a') + " " + std::string(20, 'b') + "\nlast\x1Ahidden\n");
  backend_.ScriptKeys({keys::kEscape});
  kit_.ShowHelp({.topic = "WRAP", .direct = true});
  ASSERT_EQ(backend_.shots().size(), 1u);
  // The line is 50 + 1 + 20 = 71 characters, more than the 60 that fit, so it breaks at the blank
  // after the 50 and the blank itself is not carried to the next row.
  EXPECT_EQ(Row(Shown(0), 4).substr(11, 60), std::string(50, 'a') + std::string(10, ' '));
  EXPECT_EQ(Row(Shown(0), 5).substr(11, 21), std::string(20, 'b') + " ");
  EXPECT_TRUE(Shows(Row(Shown(0), 6), "last "));
  EXPECT_FALSE(Shows(Shown(0), "hidden"));
}

TEST_F(HelpTest, WithoutTheDirectFlagTheTopicsAreListedToChooseFrom) {
  Write("first", "path.hlp", "about the path\n");
  Write("second", "BBSNAM.HLP", "about the name\n");
  Write("second", "PATH.HLP", "shadowed\n");
  // The list opens on PATH, its last entry, so Down must leave the bar there. Enter shows the
  // text, the first Escape returns to the list and the second leaves it.
  backend_.ScriptKeys({keys::kDown, keys::kEnter, keys::kEscape, keys::kEscape});
  const std::string before = Screen();
  kit_.ShowHelp({.topic = "PATH"});
  ASSERT_EQ(backend_.shots().size(), 4u);
  EXPECT_TRUE(Shows(Row(Shown(0), 6), "BBSNAM"));
  EXPECT_TRUE(Shows(Row(Shown(0), 7), "PATH"));
  EXPECT_FALSE(Shows(Shown(0), "OUTPUT"));
  EXPECT_TRUE(Shows(Row(Shown(2), 4), "about the path"));
  EXPECT_TRUE(Shows(Row(Shown(3), 7), "PATH")) << "Escape goes back to the list";
  EXPECT_FALSE(Shows(Shown(3), "about the path"));
  EXPECT_EQ(Screen(), before);
}

TEST_F(HelpTest, ListOpensOnTheTopicAskedFor) {
  Write("first", "A.HLP", "a\n");
  Write("first", "B.HLP", "about b\n");
  backend_.ScriptKeys({keys::kEnter, keys::kEscape, keys::kEscape});
  // The topic is given in lower case and still finds B.HLP; without the preselection, Enter would
  // open A.
  kit_.ShowHelp({.topic = "b"});
  ASSERT_EQ(backend_.shots().size(), 3u);
  EXPECT_TRUE(Shows(Row(Shown(1), 4), "about b"));
}

TEST_F(HelpTest, ListingHighlightsTheChosenTopic) {
  Write("first", "A.HLP", "a\n");
  Write("first", "B.HLP", "b\n");
  backend_.ScriptKeys({keys::kDown, keys::kEscape});
  kit_.ShowHelp({.attr = 0x1F});
  ASSERT_EQ(backend_.shots().size(), 2u);
  // Columns 10..21 of rows 6 and 7: the bar is blue on light grey.
  auto bar = [&](int shown, int row) {
    // The attribute text has two hex digits a cell, so column 10 starts at offset (10 - 1) * 2 =
    // 18 and 12 cells take 24 digits.
    return Row(backend_.shots().at(shown).attrs, row).substr(18, 24);
  };
  EXPECT_EQ(bar(0, 6), "717171717171717171717171");
  EXPECT_EQ(bar(0, 7), "1F1F1F1F1F1F1F1F1F1F1F1F");
  EXPECT_EQ(bar(1, 6), "1F1F1F1F1F1F1F1F1F1F1F1F");
  EXPECT_EQ(bar(1, 7), "717171717171717171717171");
}

TEST_F(HelpTest, NoTopicsAtAllSaysSo) {
  backend_.ScriptKeys({keys::kEscape});
  kit_.ShowHelp({});
  ASSERT_EQ(backend_.shots().size(), 1u);
  EXPECT_TRUE(Shows(Shown(0), "No help topics were found."));
}

TEST(HelpDirsTest, HelpVariableComesFirstThenTheCurrentDirectoryThenBesideTheProgram) {
  ::setenv("HELP", "/srv/bbs/help", 1);
  const HelpDirs with = HelpDirs::FromEnvironment();
  ::unsetenv("HELP");
  const HelpDirs without = HelpDirs::FromEnvironment();
  // This test's program is tests/platform/kit_test in the build.
  const std::string beside =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
       "share/vespholo/help")
          .string();
  // The variable adds one entry in front and leaves the order of the other three as it is. The
  // program's own entry is found two levels up from the executable: x/tests/platform/kit_test
  // gives x/tests/share/vespholo/help.
  ASSERT_EQ(with.dirs.size(), 4u);
  EXPECT_EQ(with.dirs[0], "/srv/bbs/help");
  EXPECT_EQ(with.dirs[1], "HELP");
  EXPECT_EQ(with.dirs[2], beside);
  ASSERT_EQ(without.dirs.size(), 3u);
  EXPECT_EQ(without.dirs[0], "HELP");
  EXPECT_EQ(without.dirs[1], beside);
  EXPECT_EQ(without.dirs[2], with.dirs[3]);
}

}  // namespace
}  // namespace vh::kit
