// The screen view on the headless back end: what the screen shows at each
// key the sysop presses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "platform/files/reading/text_reader.h"
#include "platform/kit/kit.h"
#include "support/recording_backend.h"
#include "support/snapshot_lines.h"
#include "view/pager.h"

namespace vh::view {
namespace {

using vh::testing::RecordingBackend;
using vh::testing::TextLines;

std::string NumberedLines(int count, std::string_view first = "") {
  std::string bytes(first);
  for (int i = 1; i <= count; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
  }
  return bytes;
}

// Plays `bytes` with the keys scripted; the pictures of the screen at each
// key read.
std::vector<RecordingBackend::Shot> View(const std::string& bytes,
                                         const std::vector<int>& keys,
                                         std::size_t* keys_left = nullptr,
                                         int shown_rows = display::kRows) {
  RecordingBackend backend;
  backend.set_shown_rows(shown_rows);
  backend.ScriptKeys(keys);
  kit::Kit kit(backend);
  backend.Watch(kit.screen());
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  ViewOnScreen(kit, reader, "FILE.BBS");
  if (keys_left != nullptr) {
    *keys_left = backend.Remaining();
  }
  return backend.shots();
}

std::string Line(const RecordingBackend::Shot& shot, int row) {
  std::string line = TextLines(shot.text, row, row, 1, 80).at(0);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(PagerTest, PausesEveryScreenfulAndScrollsAtTheEnd) {
  const auto shots = View(NumberedLines(60), {keys::kEnter, ' ', keys::kHome, 'q'});
  ASSERT_EQ(shots.size(), 4u);
  // The first screenful, and the prompt on the row the next line goes to.
  EXPECT_EQ(Line(shots[0], 1), "line 1");
  EXPECT_EQ(Line(shots[0], 24), "line 24");
  EXPECT_EQ(Line(shots[0], 25).rfind(" More", 0), 0u) << Line(shots[0], 25);
  // The next screenful has scrolled the first away.
  EXPECT_EQ(Line(shots[1], 1), "line 25");
  EXPECT_EQ(Line(shots[1], 24), "line 48");
  // At the end: the last 24 rows and the status line; Home goes to the top.
  EXPECT_EQ(Line(shots[2], 1), "line 37");
  EXPECT_EQ(Line(shots[2], 24), "line 60");
  EXPECT_NE(Line(shots[2], 25).find("End \xE2\x94\x82 rows 37-60 of 60"), std::string::npos)
      << Line(shots[2], 25);
  EXPECT_EQ(Line(shots[3], 1), "line 1");
  EXPECT_EQ(Line(shots[3], 25).rfind(" FILE.BBS Home \xE2\x94\x82 rows 1-24 of 60", 0), 0u)
      << "the status line says where the page is: " << Line(shots[3], 25);
}

// A terminal of 24 rows shows the caller's screen up to the prompt's row,
// and the look-back's page and status line one row higher.
TEST(PagerTest, OnTwentyFourRowsThePromptAndTheStatusLineMoveUp) {
  const auto shots =
      View(NumberedLines(60), {keys::kHome, ' ', ' ', keys::kHome, keys::kPgDn, 'q'}, nullptr, 24);
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(Line(shots[0], 1), "line 2") << "the caller's second row on the first";
  EXPECT_EQ(Line(shots[0], 23), "line 24");
  EXPECT_EQ(Line(shots[0], 24).rfind(" More", 0), 0u) << Line(shots[0], 24);
  EXPECT_EQ(Line(shots[1], 1), "line 1") << "Home looked back to what did not fit";
  EXPECT_NE(Line(shots[1], 24).find("Looking back \xE2\x94\x82 rows 1-23 of 24"), std::string::npos)
      << Line(shots[1], 24);
  EXPECT_EQ(Line(shots[3], 23), "line 60") << "the end: a page of 23 rows";
  EXPECT_NE(Line(shots[3], 24).find("End \xE2\x94\x82 rows 38-60 of 60"), std::string::npos)
      << Line(shots[3], 24);
  EXPECT_NE(Line(shots[4], 24).find("Home \xE2\x94\x82 rows 1-23 of 60"), std::string::npos)
      << Line(shots[4], 24);
  EXPECT_EQ(Line(shots[5], 1), "line 24") << "PgDn moved a page of 23";
  EXPECT_EQ(Line(shots[5], 24).rfind(" FILE.BBS \xE2\x94\x82 rows 24-46 of 60", 0), 0u)
      << "between Home and End the status line names neither: " << Line(shots[5], 24);
}

TEST(PagerTest, AScreenfulOfEmptyLinesPausesBeforeItScrolls) {
  const auto shots = View("top\r\n" + std::string(30, '\n') + "X", {' ', 'q'});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(Line(shots[0], 1), "top") << "nothing scrolled away unseen";
  EXPECT_EQ(Line(shots[0], 25).rfind(" More", 0), 0u) << Line(shots[0], 25);
}

TEST(PagerTest, NoPauseShowsTheWholeFileAtOnce) {
  const auto shots = View(NumberedLines(60, "@NOPAUSE@"), {keys::kEscape});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Line(shots[0], 24), "line 60");
  EXPECT_NE(Line(shots[0], 25).find("End"), std::string::npos);
}

TEST(PagerTest, PausePromptStandsAtTheCursorAndGoesAway) {
  const auto shots = View("@1F@Hello@PAUSE@ world", {'x', 'q'});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(Line(shots[0], 1), "Hello Press a key to go on │ q leaves │ PgUp looks back");
  EXPECT_EQ(shots[0].attrs.substr(0, 12), "1F1F1F1F1F70") << "the file's colour, then the prompt's";
  EXPECT_EQ(Line(shots[1], 1), "Hello world");
}

TEST(PagerTest, LooksBackAtAPromptThenGoesOn) {
  const auto shots = View(NumberedLines(60), {' ', keys::kPgUp, keys::kEnter, 'q'});
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(Line(shots[1], 1), "line 25") << "the second screenful";
  EXPECT_EQ(Line(shots[2], 1), "line 1") << "PgUp looked back to the start";
  EXPECT_NE(Line(shots[2], 25).find("Looking back"), std::string::npos) << Line(shots[2], 25);
  EXPECT_EQ(Line(shots[3], 24), "line 60") << "Enter went on to the end";
}

// During the file, Down past the last row gone by goes on with the file;
// at the end of the file it stays where it is.
TEST(PagerTest, DownAtTheLastRowGoesOnDuringTheFileAndStaysAtItsEnd) {
  const auto shots = View(NumberedLines(60), {' ', keys::kPgUp, keys::kDown, keys::kEnd,
                                              keys::kDown, keys::kDown, 'q'});
  ASSERT_EQ(shots.size(), 7u);
  for (const std::size_t looking : {2u, 3u, 4u}) {
    EXPECT_NE(Line(shots[looking], 25).find("Looking back"), std::string::npos)
        << "shot " << looking << ": " << Line(shots[looking], 25);
  }
  EXPECT_EQ(Line(shots[3], 1), "line 2") << "Down moved a row";
  EXPECT_NE(Line(shots[5], 25).find("End"), std::string::npos)
      << "Down at the last row went on to the end of the file: " << Line(shots[5], 25);
  EXPECT_EQ(Line(shots[6], 24), "line 60") << "Down at the end stays";
  EXPECT_EQ(Line(shots[6], 25), Line(shots[5], 25));
}

TEST(PagerTest, LeaveKeysEndTheViewAtOnce) {
  for (const int key : {int{'q'}, int{'Q'}, keys::kEscape}) {
    std::size_t left = 0;
    const auto shots = View(NumberedLines(100), {key, ' ', ' '}, &left);
    EXPECT_EQ(shots.size(), 1u) << key;
    EXPECT_EQ(left, 2u) << "nothing read after the key that leaves";
  }
}

}  // namespace
}  // namespace vh::view
