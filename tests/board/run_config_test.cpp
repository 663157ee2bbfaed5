/*
 * Checks reading, writing and validating a four-item config against literal bytes. Read parses a
 * string from memory and Pad builds the 140-character lines, so expected values appear without the
 * padding. Items end at CR LF or LF, and a comma survives only inside quotes. One test feeds
 * FormatRunConfig's output back through Read to tie both directions together.
 */
#include "board/run_config.h"

#include <gtest/gtest.h>

#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"

namespace vh::board {
namespace {

RunConfig Read(std::string_view bytes) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  return ReadRunConfig(reader);
}

// Fills with blanks up to 140 characters; resize would also cut a longer value.
std::string Pad(std::string value) {
  value.resize(140, ' ');
  return value;
}

TEST(RunConfigTest, ReadsTheFourItems) {
  const struct {
    const char* name;
    std::string bytes;
    RunConfig expected;
  } kCases[] = {
      {"written by setup, padded to 140",
       Pad("----RESERVED---") + "\r\n" + Pad("/bbs/HELLO1.BBS") + "\r\n" + Pad("/bbs/ACT.001") +
           "\r\n" + Pad("Gullmere") + "\r\n",
       {"----RESERVED---", "/bbs/HELLO1.BBS", "/bbs/ACT.001", "Gullmere"}},
      {"edited on Linux: LF line ends", "R\n/b\n/l\nName\n", {"R", "/b", "/l", "Name"}},
      {"a comma cuts an unquoted name",
       "R\r\n/b\r\n/l\r\nJoe's Place, Inc.\r\n",
       {"R", "/b", "/l", "Joe's Place"}},
      {"a quoted name keeps its comma",
       "R\r\n/b\r\n/l\r\n\"Joe's Place, Inc.\"   \r\n",
       {"R", "/b", "/l", "Joe's Place, Inc."}},
  };
  for (const auto& c : kCases) {
    const RunConfig config = Read(c.bytes);
    EXPECT_EQ(config.reserved, c.expected.reserved) << c.name;
    EXPECT_EQ(config.bulletin_path, c.expected.bulletin_path) << c.name;
    EXPECT_EQ(config.log_path, c.expected.log_path) << c.name;
    EXPECT_EQ(config.bbs_name, c.expected.bbs_name) << c.name;
  }
}

TEST(RunConfigTest, FewerThanFourItemsIsReadPastEnd) {
  try {
    // Three lines leave the fourth item without input, so this must throw; FAIL is reached only if
    // it returns.
    Read("R\r\n/b\r\n/l\r\n");
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kReadPastEnd);
  }
}

TEST(RunConfigTest, ValuesWithCommasRoundTripQuoted) {
  // An empty reserved item is written as the unpadded marker. The quotes enclose the name without
  // its trailing blanks and count toward the width: 17 characters become 19, then 121 blanks
  // follow.
  const RunConfig config{"", Pad("/srv/bbs/hello1.bbs"), Pad("/srv/bbs/activity.001"),
                         Pad("Joe's Place, Inc.")};
  const std::string bytes = FormatRunConfig(config);
  EXPECT_EQ(bytes, "----RESERVED---\r\n" + Pad("/srv/bbs/hello1.bbs") + "\r\n" +
                       Pad("/srv/bbs/activity.001") + "\r\n" + Pad("\"Joe's Place, Inc.\"") +
                       "\r\n");
  const RunConfig back = Read(bytes);
  EXPECT_EQ(back.bulletin_path, "/srv/bbs/hello1.bbs");
  EXPECT_EQ(back.log_path, "/srv/bbs/activity.001");
  EXPECT_EQ(back.bbs_name, "Joe's Place, Inc.");
}

// A quote may stand inside a value, but not as its first nonblank character, nor together with a
// comma, which itself needs the value quoted.
TEST(RunConfigTest, StorableValues) {
  const struct {
    const char* value;
    bool storable;
  } kCases[] = {
      {"Gullmere", true},
      {"Joe's Place, Inc.", true},
      {"The \"Best\" BBS", true},
      {"\"Quoted\" BBS", false},
      {"  \"Quoted\"", false},
      {"A, \"B\"", false},
      {"", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ConfigValueStorable(c.value), c.storable) << c.value;
  }
}

}  // namespace
}  // namespace vh::board
