#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/byte_text.h"
#include "stats/call_tally.h"
#include "stats/stats_window.h"

// The statistics' display files: the bulletin's kind (code page 437, the
// BBS's @-codes, CR LF, "@NOPAUSE@@CLS@" first and "@PAUSE@" last) in the
// bulletin's colours, under the title bar with the board's name, each on
// one screen of 80 x 24 (no row wider than 79 columns, no more than 22
// rows before the pause).
namespace vh::stats {

/// The most rows of a page's table.
inline constexpr std::size_t kMaxTableRows = 15;

/// Days of the window that share a row of the daily chart, by their
/// indexes in the window (first to last, both included).
struct DaySpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// The rows of the daily chart for a window of `days` days, oldest first:
/// one a day while they fit beside the totals row (up to 14 days), else
/// one for each 7, 14 or 28 days (the fewest that fit), the newest row
/// ending with the window's last day and the oldest holding what is left.
std::vector<DaySpan> DailyRows(std::size_t days);

/// `value` in at most `width` columns; when its digits are too many, in
/// thousands ("12k"), millions ("3M"), thousands of millions ("7G") or
/// the powers of a thousand after them ("T", "P", "E"), the fraction
/// dropped. Any figure fits two columns so ("9E" for the largest); a
/// column too narrow even for that is filled with "*".
std::string FitNumber(long long value, std::size_t width);

/// The daily chart: a row for each day (or span of days) with the date,
/// the day of the week, calls, minutes, new users, uploads, downloads,
/// messages and a bar of the calls scaled to the busiest row, a totals row,
/// and the busiest day named below.
str::Text DailyPage(std::string_view bbs_name, const StatsWindow& window, const CallTally& tally);

/// The hours chart: the window's calls by the hour of log-on, 00 to 23 in
/// two columns, a bar an hour scaled to the busiest hour with the hour's
/// count at its end, and the busiest hour named below.
str::Text HoursPage(std::string_view bbs_name, const StatsWindow& window, const CallTally& tally);

/// The top callers: the `count` callers with the most calls (CallTally::Top)
/// with their calls, minutes, uploads, downloads and the date of their last
/// call.
str::Text TopPage(std::string_view bbs_name,
                  const StatsWindow& window,
                  const CallTally& tally,
                  std::size_t count);

/// The busiest hour in words: "Busiest hour: 14:00 to 14:59, 12 of 40
/// calls" (CallTally::BusiestHour), or "No calls in " and WindowText.
std::string HoursText(const StatsWindow& window, const CallTally& tally);

/// "3 without an hour": the calls whose log-on time names no hour.
std::string HourlessText(const CallTally& tally);

/// "the last 7 days, 12/20/26 to 12/26/26" ("today, 12/26/26" for one day).
std::string WindowText(const StatsWindow& window);

}  // namespace vh::stats
