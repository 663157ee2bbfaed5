#pragma once

#include <ctime>
#include <string>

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

/// The system's local date.
class SystemClock : public Clock {
 public:
  Date Today() const override;

 private:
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
