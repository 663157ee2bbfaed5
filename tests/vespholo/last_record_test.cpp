// How old the newest record of a log is.
#include "vespholo/last_record.h"

#include <gtest/gtest.h>

namespace vh::app {
namespace {

TEST(DaysBeforeTest, TwoDigitYearsInTheNearestCenturyAndNoImpossibleDays) {
  const system::Date today{.year = 2026, .month = 12, .day = 26};
  const struct {
    const char* log_date;
    std::optional<long> days;
  } kCases[] = {
      {"12/26/26", 0},
      {"12/20/26", 6},
      {"12/28/26", -2},  // the board's clock runs ahead
      {"12/26/25", 365},
      {"03/01/24", 1030},
      {"02/29/24", 1031},    // a leap day
      {"12/31/99", 9857},    // 1999, not 2099
      {"01/01/76", -17903},  // 2076, not 1976
      {"02/29/25", std::nullopt},
      {"13/01/26", std::nullopt},
      {"00/10/26", std::nullopt},
      {"12/26/2", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DaysBefore(c.log_date, today), c.days) << c.log_date;
  }
  EXPECT_EQ(DaysBefore("01/02/27", {.year = 2027, .month = 1, .day = 5}), 3);  // across the year
}

}  // namespace
}  // namespace vh::app
