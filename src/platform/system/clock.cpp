#include "platform/system/clock.h"

#include <cstdio>
#include <ctime>

namespace vh::system {

namespace {

static_assert(sizeof(std::time_t) == 8,
              "the clock must hold dates past 2038 (_TIME_BITS=64 on a 32-bit system)");

// A second and its date in one word: the second above bit 25, the year in
// 16 bits, the month in 4 and the day in 5.
constexpr int kSecondShift = 25;
constexpr std::uint64_t kLastPackedSecond = (std::uint64_t{1} << (64 - kSecondShift)) - 1;

std::uint64_t Pack(std::time_t second, const Date& date) {
  return static_cast<std::uint64_t>(second) << kSecondShift |
         static_cast<std::uint64_t>(date.year) << 9 | static_cast<std::uint64_t>(date.month) << 5 |
         static_cast<std::uint64_t>(date.day);
}

}  // namespace

Date SystemClock::Today() const {
  // time() and localtime_r follow TZ and a faked clock alike.
  const std::time_t now = now_ ? now_() : std::time(nullptr);
  // The scan of a big log asks once per header; within one second the
  // date cannot change, and converting to local time is the costly part.
  const std::uint64_t cached = cached_.load(std::memory_order_relaxed);
  if (cached != 0 && now >= 0 && static_cast<std::uint64_t>(now) == cached >> kSecondShift) {
    return Date{static_cast<int>(cached >> 9 & 0xFFFF), static_cast<int>(cached >> 5 & 0xF),
                static_cast<int>(cached & 0x1F)};
  }
  std::tm local{};
  localtime_r(&now, &local);
  const Date date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // A time or a year outside what the word holds is converted every time.
  if (now >= 0 && static_cast<std::uint64_t>(now) <= kLastPackedSecond && date.year >= 0 &&
      date.year <= 0xFFFF) {
    cached_.store(Pack(now, date), std::memory_order_relaxed);
  }
  return date;
}

std::string DateText(const Date& date) {
  const int year = ((date.year % 100) + 100) % 100;
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month % 100, date.day % 100, year);
  return text;
}

}  // namespace vh::system
