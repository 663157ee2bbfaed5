/*
 * Does calendar arithmetic by turning a date into a serial day number and back, which lets
 * std::chrono handle month lengths and leap years.
 */
#include "stats/stats_window.h"

#include <chrono>
#include <cstdio>

namespace vh::stats {
namespace {

std::chrono::sys_days DayNumber(const system::Date& date) {
  return std::chrono::sys_days{std::chrono::year{date.year} /
                               std::chrono::month{static_cast<unsigned>(date.month)} /
                               std::chrono::day{static_cast<unsigned>(date.day)}};
}

}  // namespace

system::Date DaysAfter(const system::Date& date, int count) {
  const std::chrono::year_month_day day{DayNumber(date) + std::chrono::days{count}};
  return {static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
          static_cast<int>(static_cast<unsigned>(day.day()))};
}

StatsWindow StatsWindow::Ending(const system::Date& today, int count) {
  StatsWindow window;
  // Counting down puts today last: 3 days ending 2026-03-01 give 02-27, 02-28 and 03-01. A count
  // of 0 would leave no day for first() and last() to refer to.
  for (int k = count - 1; k >= 0; --k) {
    window.days.push_back(DaysAfter(today, -k));
  }
  return window;
}

std::string IsoDate(const system::Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string WeekdayName(const system::Date& date) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // c_encoding() runs from 0 for Sunday to 6 for Saturday, so the order of kNames must stay.
  return kNames[std::chrono::weekday{DayNumber(date)}.c_encoding()];
}

}  // namespace vh::stats
