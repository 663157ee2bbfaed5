#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "board/call_record.h"
#include "stats/call_tally.h"
#include "stats/stats_window.h"

// The statistics as one web page for the board's callers: UTF-8, every
// text of the log and the configuration converted from code page 437 and
// escaped, no script and nothing from outside (the charts are inline SVG,
// the fonts the system's), light or dark as the reader's system prefers,
// in the bulletin's colours, and fitting any width from a phone's 390 px
// on (a table wider than the window scrolls in its own box). It is written
// in three pieces, since today's callers may be more than memory should
// hold: StatsPageTop, a TodayRow for each of today's last calls in the
// bulletin's order, StatsPageEnd.
namespace vh::stats {

/// The most of today's calls the page lists: the day's last ones. A page is
/// read in a browser, on a phone too; a busier day's calls are all in the
/// bulletin and the JSON.
inline constexpr std::size_t kMaxTodayRows = 1000;

/// What the page shows besides today's calls.
struct StatsPageFacts {
  std::string_view bbs_name;  // code page 437, as the configuration has it
  const StatsWindow& window;
  const CallTally& tally;
  std::size_t top_count = 10;  // the callers of the top list (CallTally::Top)
  std::time_t made = 0;        // when the page was made, said in local time
  std::string callers_page{};  // a link to the bulletin's page, or empty
};

/// The page from its start to today's calls: the title and heading (the
/// board's name and the window: "Night Owl BBS — calls of 12/27/26 to
/// 01/02/27"), when it was made, the link to the bulletin's page; the calls
/// of each day as a bar chart and a table with a totals row, the calls by
/// the hour of log-on as a bar chart with the busiest hour named, the top
/// callers; then the table of today's calls (the last kMaxTodayRows of them,
/// and it says so when there are more) up to its first row ("No calls
/// today" in its place when the window's last day has none). Each chart
/// has a title and a description that give its numbers to whoever cannot
/// see it.
std::string StatsPageTop(const StatsPageFacts& facts);

/// One of today's calls as a row of the table: the bulletin's columns
/// (name, location, speed, uploads, downloads, messages, minutes, on, off)
/// and how the call ended in words.
std::string TodayRow(const board::CallRecord& call);

/// The rest of the page: the end of today's table and the page's footer.
std::string StatsPageEnd(const StatsPageFacts& facts);

}  // namespace vh::stats
