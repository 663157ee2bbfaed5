#pragma once

#include <string>
#include <vector>

#include "platform/system/clock.h"

namespace vh::stats {

/// The days a statistics run looks at: today and the days before it,
/// oldest first, across month and year ends.
struct StatsWindow {
  std::vector<system::Date> days;

  /// The window of `count` days (1 to 366) that ends on `today`.
  static StatsWindow Ending(const system::Date& today, int count);

  const system::Date& first() const { return days.front(); }
  const system::Date& last() const { return days.back(); }
};

/// "2026-12-26".
std::string IsoDate(const system::Date& date);
/// "Sat": the day of the week.
std::string WeekdayName(const system::Date& date);
/// The day `count` days after `date` (before it for a negative count).
system::Date DaysAfter(const system::Date& date, int count);

}  // namespace vh::stats
