/*
 * Builds the summary as a list of lines and joins them at the end. The tally supplies the counted
 * figures and the window the dates that label them. Both are indexed by the same day number, so
 * they must cover the same days.
 */
#include "stats/stats_summary.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/display/cp437.h"
#include "stats/stats_pages.h"

namespace vh::stats {
namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  // Output past 255 bytes is cut, so the board's and callers' names are joined on outside this
  // call.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

constexpr std::size_t kShownName = 30;

// "    12 calls       340 minutes", the words for one call or minute in
// their place.
std::string Counted(long long calls, long long minutes) {
  return Line("%6lld %-5s %8lld %s", calls, calls == 1 ? "call" : "calls", minutes,
              minutes == 1 ? "minute" : "minutes");
}

}  // namespace

std::string SummaryText(std::string_view bbs_name,
                        const StatsWindow& window,
                        const CallTally& tally,
                        TerminalCharset charset) {
  std::vector<std::string> lines;
  lines.push_back(display::Cp437ForTerminal(bbs_name, charset) + ": calls of " +
                  WindowText(window));
  for (const DaySpan& span : DailyRows(window.days.size())) {
    DayTally sum;
    // span.last is included: a row from day 0 to day 6 adds seven days.
    for (std::size_t d = span.first; d <= span.last; ++d) {
      sum += tally.days()[d];
    }
    const std::string label =
        span.first == span.last
            ? WeekdayName(window.days[span.first]) + " " + system::DateText(window.days[span.first])
            : system::DateText(window.days[span.first]) + " to " +
                  system::DateText(window.days[span.last]);
    lines.push_back(Line("  %-20s ", label.c_str()) + Counted(sum.calls, sum.minutes));
  }
  const DayTally total = tally.Total();
  lines.push_back(Line("  %-20s ", "Total") + Counted(total.calls, total.minutes));
  const auto& hours = tally.hours();
  const std::size_t busiest = tally.BusiestHour();
  // BusiestHour gives an index even without calls, so a zero count there selects the other
  // wording. Hour 9 prints as "09:00 to 09:59".
  lines.push_back(hours[busiest] == 0
                      ? std::string("Busiest hour: none, no calls")
                      : Line("Busiest hour: %02zu:00 to %02zu:59, %lld %s", busiest, busiest,
                             hours[busiest], hours[busiest] == 1 ? "call" : "calls"));
  const std::vector<TopCaller> top = tally.Top(5);
  lines.push_back(top.empty() ? "Top callers: none" : "Top callers:");
  for (std::size_t rank = 0; rank < top.size(); ++rank) {
    // Cut, as the top list cuts it: the summary is for a glance.
    const str::Text name = str::LeftBytes(top[rank].name, kShownName);
    // Padded by the name's bytes before conversion, since a converted glyph may take several
    // bytes: a 12-byte name gets 18 blanks. The subtraction needs the cut above, or it would wrap.
    lines.push_back(Line("  %2zu. ", rank + 1) + display::Cp437ForTerminal(name, charset) +
                    std::string(kShownName - name.size(), ' ') + " " +
                    Counted(top[rank].tally.calls, top[rank].tally.minutes));
  }
  std::string text;
  for (const std::string& line : lines) {
    // The LF is added after PrintableCause, which thus sees no line ending of ours.
    text += PrintableCause(line, charset) + "\n";
  }
  return text;
}

}  // namespace vh::stats
