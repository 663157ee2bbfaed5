// The log's date pattern, which the scanner, the skim and the check share:
// every byte value at every place of a date, against the pattern spelled
// out.
#include <gtest/gtest.h>

#include <string>

#include "board/log_words.h"

namespace vh::board {
namespace {

TEST(LogWordsTest, IsLogDateTakesDigitsAndSlashesOnly) {
  const std::string date = "12/03/93";
  ASSERT_TRUE(IsLogDate(date.data()));
  for (std::size_t place = 0; place < kLogDateSize; ++place) {
    for (int value = 0; value < 256; ++value) {
      std::string text = date;
      text[place] = static_cast<char>(value);
      const bool slash_place = place == 2 || place == 5;
      const bool expected = slash_place ? value == '/' : value >= '0' && value <= '9';
      ASSERT_EQ(IsLogDate(text.data()), expected) << "byte " << value << " at " << place;
    }
  }
}

TEST(LogWordsTest, EndsWithLogDateLooksAtTheLastEightBytes) {
  const struct {
    const char* line;
    bool ends_with_date;
  } kCases[] = {
      {"14:22 JOHN SMITH [3] x TOWN at 2400 bps on 12/03/93", true},
      {"12/03/93", true},
      {"2/03/93", false},
      {"12/03/93 ", false},
      {"12/03/9", false},
      {"", false},
      {"99/99/99", true},  // numbers are not checked
      {"12-03-93", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EndsWithLogDate(c.line), c.ends_with_date) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace vh::board
