#include "board/hide_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/failure/run_error.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

TEST(HideListTest, FirstLineIsACaseInsensitivePrefix) {
  const struct {
    std::string file;
    std::string name;
    bool hidden;
  } kCases[] = {
      {"john sm\r\n", "JOHN SMITH ", true},
      {"john sm\r\n", "JOHN SMALL ", true},
      {"JOHN SM\r\n", "John Smith ", true},  // a mixed-case name is matched too
      {"john sm\r\n", "JOHN SAMS ", false},
      {"JOHN SMITHSON\r\n", "JOHN SMITH ", false},    // longer than the name
      {"dave\n", "Dave Miller ", true},               // written by echo: ends at LF
      {"\r\nJOHN\r\n", "JOHN SMITH ", false},         // an empty first line hides nobody
      {"", "JOHN SMITH ", false},                     // an empty file hides nobody
      {"MARY\r\nJOHN\r\n", "JOHN SMITH ", false},     // only the first line counts
      {"MARY", "MARY JONES ", true},                  // no line end at all
      {"\xEF\xBB\xBFmary\r\n", "MARY JONES ", true},  // a UTF-8 byte-order mark is no part of it
  };
  for (const auto& c : kCases) {
    HideList list = HideList::FromBytes(c.file);
    EXPECT_EQ(list.IsHiddenCaller(c.name), c.hidden)
        << "file '" << c.file << "' name '" << c.name << "'";
  }
}

TEST(HideListTest, MissingFileIsAnErrorOnlyWhenAsked) {
  HideList list("/nonexistent-directory-for-vespholo");
  try {
    list.IsHiddenCaller("ANYONE");
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot open hide list \"/nonexistent-directory-for-vespholo/noshow.lst\": No "
              "such file or directory (an empty noshow.lst hides nobody)");
  }
}

// A hide list past its bounds is refused as an unreadable one is: a file of
// 2 MB before a byte of it is read, a line of 5 KB wherever it stands.
TEST(HideListTest, FilePastItsBoundsIsRefused) {
  const struct {
    std::string bytes;
    std::string said;
  } kCases[] = {
      {std::string(2 << 20, 'x'), "is 2 MB; a hide list is at most 1 MB"},
      {"SYSOP\r\nMARY\r\n" + std::string(5000, 'x'),
       "has a line of 5 KB (line 3); a line of a hide list is at most 4 KB"},
  };
  for (const auto& c : kCases) {
    vh::testing::TempDir dir;
    dir.Write("noshow.lst", c.bytes);
    HideList list(dir.path());
    try {
      list.IsHiddenCaller("ANYONE");
      ADD_FAILURE() << c.said << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(std::string(error.what()), "hide list \"" + dir / "noshow.lst" + "\" " + c.said +
                                               " (an empty noshow.lst hides nobody)");
    }
  }
}

// A check counts the calls of a day whose hide list is missing by reading
// on as if it hid nobody, and still tells why a run would stop.
TEST(HideListTest, MissingFileReadOnHidesNobodyAndKeepsTheCause) {
  const std::string kCause =
      "cannot open hide list \"/nonexistent-directory-for-vespholo/noshow.lst\": No such file or "
      "directory (an empty noshow.lst hides nobody)";
  HideList ends("/nonexistent-directory-for-vespholo");
  EXPECT_EQ(ends.unread_cause(), std::nullopt) << "nobody asked yet";
  EXPECT_THROW(ends.IsHiddenCaller("ANYONE"), RunError);
  EXPECT_EQ(ends.unread_cause(), kCause);
  HideList reads_on("/nonexistent-directory-for-vespholo", UnreadableHideList::kHidesNobody);
  EXPECT_FALSE(reads_on.IsHiddenCaller("ANYONE"));
  EXPECT_FALSE(reads_on.IsHiddenCaller("ANYONE ELSE"));
  EXPECT_EQ(reads_on.unread_cause(), kCause);
}

TEST(CreateEmptyHideListTest, MakesOneOnlyWhereNoneIsInAnyCase) {
  const struct {
    const char* name;
    const char* existing;  // a file there before, or nullptr
    bool link;             // the existing name is a dangling link
    std::vector<std::string> after;
  } kCases[] = {
      {"none there", nullptr, false, {"noshow.lst"}},
      {"one from a DOS board", "NOSHOW.LST", false, {"NOSHOW.LST"}},
      {"one in mixed case", "NoShow.Lst", false, {"NoShow.Lst"}},
      {"a link planted there is not followed", "noshow.lst", true, {"noshow.lst"}},
  };
  for (const auto& c : kCases) {
    testing::TempDir dir;
    if (c.existing != nullptr && c.link) {
      ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / c.existing).c_str()), 0);
    } else if (c.existing != nullptr) {
      dir.Write(c.existing, "SYSOP\r\n");
    }
    const std::optional<std::string> made = CreateEmptyHideList(dir.path());
    EXPECT_EQ(made.has_value(), c.existing == nullptr) << c.name;
    EXPECT_EQ(testing::ListDir(dir.path()), c.after) << c.name;
    if (made) {
      EXPECT_EQ(*made, dir / "noshow.lst");
      EXPECT_EQ(testing::ReadFile(*made), "");
    } else if (!c.link) {
      EXPECT_EQ(testing::ReadFile(dir / c.existing), "SYSOP\r\n") << c.name;
    }
  }
}

TEST(CreateEmptyHideListTest, DirectoryThatIsNotThereIsAnError) {
  try {
    CreateEmptyHideList("/nonexistent-directory-for-vespholo");
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_STREQ(error.what(),
                 "cannot create hide list \"/nonexistent-directory-for-vespholo/noshow.lst\": No "
                 "such file or directory");
  }
}

}  // namespace
}  // namespace vh::board
