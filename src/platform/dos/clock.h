#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <utility>

namespace vh::dos {

/// A calendar date.
struct Date {
  int year = 1993;
  int month = 12;
  int day = 3;
};

/// Where "today" comes from. Tests set it; the program uses the system date.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() const = 0;
};

/// The system's local date: the date, in local time (TZ), of the second
/// the time source gives; the source is std::time unless a test sets one.
class SystemClock : public Clock {
 public:
  using TimeSource = std::function<std::time_t()>;
  SystemClock() = default;
  explicit SystemClock(TimeSource now) : now_(std::move(now)) {}
  Date Today() const override;

 private:
  TimeSource now_;  // empty: std::time
  mutable std::time_t cached_second_ = 0;
  mutable Date cached_date_;
  mutable bool cached_ = false;
};

/// A clock that always answers the date it was given.
class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date) : date_(date) {}
  Date Today() const override { return date_; }

 private:
  Date date_;
};

/// The log's date form: two-digit month, day and year joined by "/" ("12/03/93").
std::string DateText(const Date& date);

}  // namespace vh::dos
