#include "platform/dos/clock.h"

#include <cstdio>
#include <ctime>

namespace vh::dos {

Date SystemClock::Today() const {
  // time() and localtime_r follow TZ and a faked clock alike.
  const std::time_t now = now_ ? now_() : std::time(nullptr);
  // The scan of a big log asks once per header; within one second the
  // date cannot change, and converting to local time is the costly part.
  if (now != cached_second_ || !cached_) {
    std::tm local{};
    localtime_r(&now, &local);
    cached_date_ = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    cached_second_ = now;
    cached_ = true;
  }
  return cached_date_;
}

std::string DateText(const Date& date) {
  const int year = ((date.year % 100) + 100) % 100;
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month % 100, date.day % 100, year);
  return text;
}

}  // namespace vh::dos
