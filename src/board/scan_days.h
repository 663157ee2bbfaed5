#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/log_words.h"
#include "platform/system/clock.h"

namespace vh::board {

/// The days whose calls a scan takes, each known by its date as the log
/// writes it ("12/03/93"): today, asked of the clock at every test (so a
/// scan that runs past midnight takes the new day's calls), or a window of
/// days fixed when the scan starts. Each thread that scans takes a copy.
class ScanDays {
 public:
  /// The most days of a window: a year and a day.
  static constexpr std::size_t kMaxDays = 366;

  /// Today by `clock`, the only day (index 0).
  static ScanDays Today(const system::Clock& clock);
  /// The given days, day k of them index k. Throws std::invalid_argument for
  /// none, more than kMaxDays, or two days the log writes alike (a hundred
  /// years apart).
  static ScanDays Window(const std::vector<system::Date>& days);

  /// The index of the day whose log date stands in the kLogDateSize bytes at
  /// `date`, or -1; today's asks the clock.
  int Find(const char* date) {
    if (clock_ != nullptr) {
      return std::memcmp(date, AskToday(), kLogDateSize) == 0 ? (found_ = 0) : -1;
    }
    return FindInWindow(date);
  }
  /// The index the last Find() that found a day gave.
  int last_found() const { return found_; }
  /// How many days there are (1 for today).
  std::size_t size() const { return clock_ != nullptr ? 1 : window_size_; }
  /// True for today by the clock, false for a window.
  bool today() const { return clock_ != nullptr; }
  /// The days as the log writes them ("12/03/93"), by index; today's as
  /// the clock has it now.
  std::vector<std::string> Dates() const;

 private:
  ScanDays() = default;
  const char* AskToday() {
    const system::Date date = clock_->Today();
    if (!made_ || date.day != date_.day || date.month != date_.month || date.year != date_.year) {
      MakeToday(date);
    }
    return today_;
  }
  void MakeToday(const system::Date& date);
  int FindInWindow(const char* date);

  // Today's date, made again only when the clock's answer changes.
  const system::Clock* clock_ = nullptr;
  system::Date date_;
  char today_[kLogDateSize] = {};
  bool made_ = false;
  // A window's: the dates' bytes as words in an open-addressed table, so
  // that the test at every dated line of the log is one probe or two.
  static constexpr int kSlotBits = 10;
  std::size_t window_size_ = 0;
  std::array<std::uint64_t, std::size_t{1} << kSlotBits> slot_dates_{};  // 0: empty
  std::array<std::int16_t, std::size_t{1} << kSlotBits> slot_days_{};

  int found_ = -1;
};

/// True when `line` ends with the log date of one of `days`: what makes a
/// line a header of the scan's days, where a record's header is looked for.
/// The one test of a header candidate, whichever way the scan reads the
/// line (line by line, or skimmed in place from the end of the line's
/// date); `line` may be the line's last kLogDateSize bytes alone.
/// days.last_found() then tells which day.
inline bool IsHeaderOfScanDays(std::string_view line, ScanDays& days) {
  return EndsWithLogDate(line) && days.Find(line.data() + line.size() - kLogDateSize) >= 0;
}

}  // namespace vh::board
