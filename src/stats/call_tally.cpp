/*
 * Counts calls by day, by log-on hour and by caller, all three from the same call in Add, and
 * joins two such tallies in Merge. Every sum goes through AddHeld, so a count that would overflow
 * stops at the limit of long long instead of wrapping. Total, BusiestHour and Top work out their
 * answers from the counters at each call and change nothing, so they may be asked between
 * additions.
 */
#include "stats/call_tally.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "stats/call_fields.h"

namespace vh::stats {

void AddHeld(long long& sum, long long more) {
  // The builtin stores the wrapped result even when it reports overflow, so sum is overwritten.
  // Overflow needs both operands to have the same sign, hence the sign of more tells which limit
  // was passed.
  if (__builtin_add_overflow(sum, more, &sum)) {
    sum = more < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
}

DayTally& DayTally::operator+=(const DayTally& other) {
  AddHeld(calls, other.calls);
  AddHeld(minutes, other.minutes);
  AddHeld(new_users, other.new_users);
  AddHeld(uploads, other.uploads);
  AddHeld(downloads, other.downloads);
  AddHeld(messages, other.messages);
  return *this;
}

CallerTally& CallerTally::operator+=(const CallerTally& other) {
  AddHeld(calls, other.calls);
  AddHeld(minutes, other.minutes);
  AddHeld(uploads, other.uploads);
  AddHeld(downloads, other.downloads);
  // The later day wins, so the order in which calls or tallies are added does not matter.
  last_day = std::max(last_day, other.last_day);
  return *this;
}

CallTally::CallTally(std::size_t days) : days_(days) {}

// call.day indexes days_ directly, so it must be from 0 to one less than the days given to the
// constructor.
void CallTally::Add(const board::CallRecord& call) {
  // Minutes that are not a number add 0, but the call itself still counts.
  const long long minutes = CallMinutes(call.minutes).value_or(0);
  const auto uploads = static_cast<long long>(call.uploads);
  const auto downloads = static_cast<long long>(call.downloads);
  days_[static_cast<std::size_t>(call.day)] += {.calls = 1,
                                                .minutes = minutes,
                                                .new_users = static_cast<long long>(call.new_users),
                                                .uploads = uploads,
                                                .downloads = downloads,
                                                .messages = static_cast<long long>(call.messages)};
  const std::optional<int> hour = LogOnHour(call.on_time);
  // Each call goes to exactly one counter, an hour's or hourless_. Both arms are lvalues, so
  // AddHeld changes the counter itself.
  AddHeld(hour ? hours_[static_cast<std::size_t>(*hour)] : hourless_, 1);
  // The trimmed name is the key, so names that differ only in the blanks around them are one
  // caller; a first call creates the entry.
  callers_[TrimmedField(call.name)] += {.calls = 1,
                                        .minutes = minutes,
                                        .uploads = uploads,
                                        .downloads = downloads,
                                        .last_day = call.day};
}

void CallTally::Merge(const CallTally& other) {
  // Days pair up by index, so both tallies must number them from the same first day.
  for (std::size_t k = 0; k < days_.size() && k < other.days_.size(); ++k) {
    days_[k] += other.days_[k];
  }
  for (std::size_t h = 0; h < hours_.size(); ++h) {
    AddHeld(hours_[h], other.hours_[h]);
  }
  AddHeld(hourless_, other.hourless_);
  for (const auto& [name, theirs] : other.callers_) {
    callers_[name] += theirs;
  }
}

std::size_t CallTally::BusiestHour() const {
  std::size_t busiest = 0;
  for (std::size_t h = 1; h < hours_.size(); ++h) {
    // Strictly greater, so the earliest hour wins a tie: 5 calls at 9 and 5 at 20 give 9. With no
    // hours counted the result is 0.
    if (hours_[h] > hours_[busiest]) {
      busiest = h;
    }
  }
  return busiest;
}

DayTally CallTally::Total() const {
  DayTally total;
  for (const DayTally& day : days_) {
    total += day;
  }
  return total;
}

std::vector<TopCaller> CallTally::Top(std::size_t count) const {
  std::vector<TopCaller> all;
  all.reserve(callers_.size());
  for (const auto& [name, tally] : callers_) {
    all.push_back({name, tally});
  }
  // Most calls first, then most minutes, then the name. Names are unique keys of callers_, so no
  // two callers compare equal and the list comes out the same each time, though partial_sort is
  // not stable.
  const auto before = [](const TopCaller& a, const TopCaller& b) {
    if (a.tally.calls != b.tally.calls) {
      return a.tally.calls > b.tally.calls;
    }
    if (a.tally.minutes != b.tally.minutes) {
      return a.tally.minutes > b.tally.minutes;
    }
    return a.name < b.name;  // std::string compares its bytes as unsigned char
  };
  // Keeps the middle iterator within the vector when count exceeds the number of callers. Only the
  // first shown entries get sorted; the resize drops the rest.
  const std::size_t shown = std::min(count, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                    before);
  all.resize(shown);
  return all;
}

}  // namespace vh::stats
