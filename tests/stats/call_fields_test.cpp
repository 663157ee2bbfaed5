/*
 * Pins how two text fields of a call are read, the minutes as a number and the log-on time as an
 * hour, each giving nullopt for text that does not fit.
 */
#include "stats/call_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vh::stats {
namespace {

TEST(CallFieldsTest, MinutesAreANumberOnlyWhenTheTextIsDigits) {
  const struct {
    const char* text;
    // nullopt is kept apart from 0, which is a valid count of minutes.
    std::optional<long long> minutes;
  } kCases[] = {
      {"16", 16},
      {" 16 ", 16},
      {"007", 7},
      {"0", 0},
      {"999999999999999999", 999999999999999999LL},
      {"1000000000000000000", std::nullopt},  // 19 digits
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"16a", std::nullopt},
      {"-5", std::nullopt},
      {"1 6", std::nullopt},
      {"1.5", std::nullopt},
      {"\t16", std::nullopt},  // only blanks are set aside
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CallMinutes(c.text), c.minutes) << "\"" << c.text << "\"";
  }
}

TEST(CallFieldsTest, TheHourOfLogOn) {
  EXPECT_EQ(LogOnHour("00:00"), 0);
  EXPECT_EQ(LogOnHour("08:15"), 8);
  EXPECT_EQ(LogOnHour("23:59"), 23);
  EXPECT_EQ(LogOnHour("24:00"), std::nullopt);
  // Five characters like a proper time, but the hour lacks its second digit, so the length alone
  // is not enough.
  EXPECT_EQ(LogOnHour("8:15 "), std::nullopt);
  EXPECT_EQ(LogOnHour("x"), std::nullopt);
  EXPECT_EQ(LogOnHour(""), std::nullopt);
}

}  // namespace
}  // namespace vh::stats
