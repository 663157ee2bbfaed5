#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/call_record.h"
#include "platform/text/byte_text.h"

namespace vh::stats {

/// Adds `more` to `sum`, held at the largest (or smallest) figure a long
/// long holds instead of wrapping: a log whose minutes are planted huge
/// gives the largest figure, never a small or negative one.
void AddHeld(long long& sum, long long more);

/// What the calls of a day, or of several, add up to. Every sum is held
/// at the largest figure (AddHeld).
struct DayTally {
  long long calls = 0;
  long long minutes = 0;  // of the calls whose minutes are a number (CallMinutes)
  long long new_users = 0;
  long long uploads = 0;
  long long downloads = 0;
  long long messages = 0;

  DayTally& operator+=(const DayTally& other);
};

/// One caller's calls in the window.
struct CallerTally {
  long long calls = 0;
  long long minutes = 0;
  long long uploads = 0;
  long long downloads = 0;
  int last_day = -1;  // the window's index of the day of the last call

  CallerTally& operator+=(const CallerTally& other);
};

/// A caller of the top list.
struct TopCaller {
  str::Text name;  // as the log writes it, without the blanks around it
  CallerTally tally;
};

/// The window's calls added up: by day, by the hour of log-on and by
/// caller (callers are told apart by their names' bytes). Memory grows
/// with the callers, not with the calls.
class CallTally {
 public:
  /// A tally for a window of `days` days.
  explicit CallTally(std::size_t days);

  /// Adds a call of the window (its `day` below the window's size).
  void Add(const board::CallRecord& call);
  /// Adds what another tally of the same window holds.
  void Merge(const CallTally& other);

  const std::vector<DayTally>& days() const { return days_; }
  /// Calls by the hour of log-on, 00 to 23.
  const std::array<long long, 24>& hours() const { return hours_; }
  /// The hour with the most calls (the first of those with as many), 0 when
  /// there are none.
  std::size_t BusiestHour() const;
  /// Calls whose log-on time names no hour.
  long long hourless() const { return hourless_; }
  /// How many callers called.
  std::size_t callers() const { return callers_.size(); }
  /// The whole window's totals.
  DayTally Total() const;
  /// The `count` callers with the most calls; of those with as many, the
  /// one with more minutes first, then by name, byte by byte.
  std::vector<TopCaller> Top(std::size_t count) const;

 private:
  std::vector<DayTally> days_;
  std::array<long long, 24> hours_{};
  long long hourless_ = 0;
  std::unordered_map<str::Text, CallerTally> callers_;
};

}  // namespace vh::stats
