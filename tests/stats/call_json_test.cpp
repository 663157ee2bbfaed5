/*
 * Checks the JSON text made for a call, each time as the whole value with its quotes. The two
 * helpers append to an empty string and return it, one for text in code page 437, the other for a
 * log's file name, which is taken as UTF-8 already. The last test runs a full record, then changes
 * three of its fields and runs it again to reach the other branches.
 */
#include "stats/call_json.h"

#include <gtest/gtest.h>

#include <string>

namespace vh::stats {
namespace {

std::string Json(std::string_view cp437) {
  std::string out;
  AppendJsonCp437(out, cp437);
  return out;
}

std::string FileNameJson(std::string_view name) {
  std::string out;
  AppendJsonFileName(out, name);
  return out;
}

// Bytes from 80h on are looked up in the code page: 87h is ç, U+00E7, so C3 A7 comes out. Control
// bytes and 7Fh become escapes, the short form for tab, CR and LF.
TEST(CallJsonTest, CodePage437BecomesUtf8AndControlsAreEscaped) {
  const struct {
    // A std::string with its length given, because a plain literal would end at the NUL byte and
    // turn that case into the empty one.
    std::string cp437;
    std::string json;
  } kCases[] = {
      {"MARY JONES", "\"MARY JONES\""},
      {"Fran\x87ois M\x81ller", "\"Fran\xC3\xA7ois M\xC3\xBCller\""},                // ç, ü
      {"\xB0\xB1\xB2\xDB", "\"\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\""},  // ░▒▓█
      {"\xE1\xFF", "\"\xC3\x9F\xC2\xA0\""},  // ß, no-break space
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {std::string("a\x01\x1B[2Jb\x7F\tc\r\n", 12), "\"a\\u0001\\u001b[2Jb\\u007f\\tc\\r\\n\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"\x1F ~", "\"\\u001f ~\""},  // the last control byte, and the first and last that are not
      {"@CLS@", "\"@CLS@\""},
      {"", "\"\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Json(c.cp437), c.json) << c.cp437;
  }
}

TEST(CallJsonTest, FileNamesStayUtf8AndBadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(FileNameJson("ACTIVITY.001"), "\"ACTIVITY.001\"");
  // The literal is split because a hex escape takes every hex digit after it, and the "de" would
  // be read into \xB6.
  EXPECT_EQ(FileNameJson("n\xC3\xB6"
                         "de.log"),
            "\"n\xC3\xB6"
            "de.log\"");
  // FFh occurs nowhere in UTF-8, so U+FFFD (EF BF BD) takes its place and the output stays valid.
  EXPECT_EQ(FileNameJson("bad\xFF.log"), "\"bad\xEF\xBF\xBD.log\"");
  // C2 9B is well-formed UTF-8, but for the control character U+009B, so it is escaped rather than
  // kept.
  EXPECT_EQ(FileNameJson("c1\xC2\x9B.log"), "\"c1\\u009b.log\"");
  EXPECT_EQ(FileNameJson("tab\t\"q\".log"), "\"tab\\t\\\"q\\\".log\"");
}

TEST(CallJsonTest, OneCallOnOneLineWithItsFieldsInOrder) {
  board::CallRecord call;
  // The blank at the end must not reach the JSON.
  call.name = "MARY JONES ";
  call.location = "SPRINGFIELD, IL";
  call.speed = "14400";
  call.on_time = "08:15";
  call.off_time = "08:31";
  call.how_ended = "N";
  call.minutes = "16";
  call.uploads = 2;
  call.messages = 1;
  call.new_users = 1;
  EXPECT_EQ(CallJson(call, {2026, 12, 26}, "ACTIVITY.001"),
            "{\"date\":\"2026-12-26\",\"log\":\"ACTIVITY.001\",\"on\":\"08:15\",\"off\":\"08:31\","
            "\"name\":\"MARY JONES\",\"location\":\"SPRINGFIELD, IL\",\"speed\":\"14400\","
            "\"uploads\":2,\"downloads\":0,\"messages\":1,\"new_users\":1,\"minutes\":16,"
            "\"ended\":\"normal\"}");
  call.how_ended = "C";
  // Minutes that are no number become a bare null, not 0 and not a quoted string; the speed is
  // quoted in both records, so a word can stand there.
  call.minutes = "lots";
  call.speed = "LOCAL";
  EXPECT_EQ(CallJson(call, {2027, 1, 3}, "ACTIVITY.002"),
            "{\"date\":\"2027-01-03\",\"log\":\"ACTIVITY.002\",\"on\":\"08:15\",\"off\":\"08:31\","
            "\"name\":\"MARY JONES\",\"location\":\"SPRINGFIELD, IL\",\"speed\":\"LOCAL\","
            "\"uploads\":2,\"downloads\":0,\"messages\":1,\"new_users\":1,\"minutes\":null,"
            "\"ended\":\"carrier\"}");
}

}  // namespace
}  // namespace vh::stats
