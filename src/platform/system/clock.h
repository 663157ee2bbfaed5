#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

namespace vh::system {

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
/// Threads may ask one clock at once.
class SystemClock : public Clock {
 public:
  using TimeSource = std::function<std::time_t()>;
  SystemClock() = default;
  explicit SystemClock(TimeSource now) : now_(std::move(now)) {}
  Date Today() const override;

 private:
  TimeSource now_;  // empty: std::time
  // The second last converted and its date, packed in one word so that
  // threads read and replace them together; 0 before the first.
  mutable std::atomic<std::uint64_t> cached_{0};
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

}  // namespace vh::system
