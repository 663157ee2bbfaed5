/*
 * Turns a window of days and its call tally into pages of display codes and code page 437 text,
 * and into the short sentences shown on them. The daily, hours and top callers pages are built
 * alike: PageTop, then the table's rows, each made in a RowText and framed by its Line, then
 * PageEnd with one sentence in a box. RowText counts columns as text is added, and both the bars'
 * room and the frame's place depend on that count. The tally must cover the same days as the
 * window, because one index serves both. Figures pass through FitNumber before they are aligned,
 * which keeps the columns in place.
 */
#include "stats/stats_pages.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/display_text.h"
#include "platform/text/phrases.h"
#include "platform/text/word_wrap.h"

namespace vh::stats {

using board::Cp437;
using board::DisplayLine;
using board::PadRight;
using str::Text;

namespace {

// A row's columns between its frame, as the bulletin's rows have them.
constexpr std::size_t kRowWidth = 72;
// The title band's, and the box's below the table.
constexpr std::size_t kBandWidth = 74;
// The box's left side takes 10 columns and its right side 12, so 10 + 57 + 12 makes the full 79.
constexpr std::size_t kBoxWidth = 57;
// The longest BBS name the title bar holds within 79 columns.
constexpr std::size_t kMaxTitleName = 60;

// The colours: the bulletin's rows, headings and title, and the bars.
constexpr std::string_view kRowColour = "@3F@";
// The totals row of the daily chart uses this colour too.
constexpr std::string_view kHeadingColour = "@30@";
constexpr std::string_view kBarColour = "@31@";

// A bar is a row of lower half blocks, so that the bars of rows one above
// the other stand apart.
constexpr char kBarCell = '\xDC';  // ▄

// One row of a table as it is made: display codes, which take no column,
// and code page 437 text, each byte a column.
class RowText {
 public:
  explicit RowText(std::string_view colour) : colour_(colour) { bytes_ += colour; }
  // Every byte counts as a column here, so a display code must not come in this way: the row would
  // then be padded too little and its right frame would stand too far left. Codes are appended to
  // bytes_ directly.
  RowText& Add(std::string_view text) {
    bytes_ += text;
    width_ += text.size();
    return *this;
  }
  // The text in a column of `width`, blanks before it.
  RowText& RightAligned(const std::string& text, std::size_t width) {
    // Longer text is not cut but pushes the rest of the row to the right, so callers fit a figure
    // to the width first.
    return Add(std::string(width > text.size() ? width - text.size() : 0, ' ') + text);
  }
  // The text in a column of `width`, cut to it or blanks after it.
  RowText& LeftAligned(std::string_view text, std::size_t width) {
    return Add(PadRight(Text(text.substr(0, width)), width));
  }
  RowText& Skip(std::size_t columns) { return Add(std::string(columns, ' ')); }
  // A bar of `cells` columns at most for value against max, rounded; any
  // value above 0 shows at least one column.
  RowText& Bar(long long value, long long max, std::size_t cells) {
    // Nothing is drawn for a zero value, and with no cells the clamp below would have a lower
    // bound above its upper one.
    if (value <= 0 || max <= 0 || cells == 0) {
      return *this;
    }
    // In floating point: value × cells may pass the largest long long.
    const double share = static_cast<double>(value) / static_cast<double>(max);
    // Adding a half before the floor rounds to the nearest column. With 17 cells, 4 of 10 gives
    // 6.8, so 7 columns; 1 of 100 gives 0.17, which rounds to 0 and is raised to 1.
    const auto length = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::floor(share * static_cast<double>(cells) + 0.5)), 1, cells);
    bytes_ += kBarColour;
    Add(std::string(length, kBarCell));
    // The row's own colour is set again, or the text after the bar would keep the bar's.
    bytes_ += colour_;
    return *this;
  }
  std::size_t width() const { return width_; }
  // The row in its frame, CR LF after it.
  Text Line() const {
    // The frame takes 3 columns on the left and 4 on the right, which with the 72 of the row makes
    // 79. A row already wider than 72 gets no padding and is not cut.
    return Cp437("@78@▌@3B@▌ ") + bytes_ +
           std::string(width_ < kRowWidth ? kRowWidth - width_ : 0, ' ') +
           DisplayLine(" @3B@▐@08@ @78@▐");
  }

 private:
  // A view, not a copy: the colour must outlive the row, as the constants above do.
  std::string_view colour_;
  Text bytes_;
  std::size_t width_ = 0;
};

Text Centred(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  // An odd blank goes to the right: 31 characters in 74 columns get 21 blanks before them and 22
  // after.
  const std::size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + Text(text) + std::string(width - text.size() - left, ' ');
}

// The page's top: clear screen, the title bar with the board's name, the
// title band and the table's headings.
Text PageTop(std::string_view bbs_name, std::string_view title, const RowText& headings) {
  Text top = DisplayLine("@NOPAUSE@@CLS@");
  // A longer name is cut after its last word that fits.
  top += board::TitleBar(str::WrapAtBlanks(bbs_name, {.width = kMaxTitleName}).front());
  top += Cp437("@78@▌@3B@▌@1F@") + Centred(title, kBandWidth) + DisplayLine("@3B@▐@08@ @78@▐");
  top += headings.Line();
  return top;
}

// The page's end: a box holding one line of text, and the pause.
Text PageEnd(std::string_view box_text) {
  const std::string rule(kBoxWidth, '\xC4');  // ─
  Text end = Cp437("@78@▌.     · @3B@┌") + rule + DisplayLine("┐@70@ @78@   ·    .▐");
  end += Cp437("@78@▌    .   @3B@│@30@") +
         PadRight(Text(box_text.substr(0, kBoxWidth)), kBoxWidth) +
         DisplayLine("@3B@│@08@ @78@ .    ·  ▐");
  end += Cp437("@78@▌  @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@└") + rule +
         DisplayLine("┘@08@ @7F@. @70@·      @78@▐");
  end += DisplayLine("@0F@");
  end += DisplayLine("@PAUSE@");
  return end;
}

std::string TwoDigits(std::size_t n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Month and day only, so that two of them with a hyphen between fill the 11 columns of kDateWidth
// exactly.
std::string ShortDate(const system::Date& date) {
  return system::DateText(date).substr(0, 5);  // "12/26"
}

// The daily chart's columns.
constexpr std::size_t kDateWidth = 11;
constexpr std::size_t kDayWidth = 8;
// In the order of kCountHeadings and of the counts in AddCounts; a change to one needs the same in
// the others. With a blank after each they take 34 columns, which after the 21 of date and day
// leaves 17 for the bar.
constexpr std::array<std::size_t, 6> kCountWidths = {5, 7, 4, 4, 4, 4};
constexpr std::array<const char*, 6> kCountHeadings = {"Calls", "Mins", "New", "UPs", "DNs", "Msg"};

void AddCounts(RowText& row, const DayTally& tally) {
  const std::array<long long, 6> counts = {tally.calls,   tally.minutes,   tally.new_users,
                                           tally.uploads, tally.downloads, tally.messages};
  for (std::size_t k = 0; k < counts.size(); ++k) {
    row.RightAligned(FitNumber(counts[k], kCountWidths[k]), kCountWidths[k]).Skip(1);
  }
}

}  // namespace

std::vector<DaySpan> DailyRows(std::size_t days) {
  const std::size_t most = kMaxTableRows - 1;  // the totals row takes one
  std::size_t span = 1;
  // The first step whose row count, rounded up, fits is taken: 30 days need 5 rows of 7. Beyond
  // 392 days (14 rows of 28) the step stays at 28 and the rows exceed 14.
  for (const std::size_t step : {1, 7, 14, 28}) {
    span = step;
    if ((days + step - 1) / step <= most) {
      break;
    }
  }
  std::vector<DaySpan> rows;
  // Cut from the newest day backwards, so that only the oldest row can be short: 30 days by 7 give
  // 23-29, 16-22, 9-15, 2-8 and 0-1, then reversed. No days give no rows.
  for (std::size_t end = days; end > 0;) {
    const std::size_t first = end > span ? end - span : 0;
    rows.push_back({first, end - 1});
    end = first;
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

std::string FitNumber(long long value, std::size_t width) {
  std::string text = std::to_string(value);
  static constexpr std::array<std::pair<long long, char>, 6> kUnits = {
      {{1000LL, 'k'},
       {1000000LL, 'M'},
       {1000000000LL, 'G'},
       {1000000000000LL, 'T'},
       {1000000000000000LL, 'P'},
       {1000000000000000000LL, 'E'}}};
  for (const auto& [unit, mark] : kUnits) {
    // Tested before each division, so the smallest unit that fits wins. In 4 columns 12345 becomes
    // "12k", while 1000000 passes "1000k", still too wide, and ends as "1M". Each step divides the
    // original value, not the last result.
    if (text.size() <= width) {
      break;
    }
    text = std::to_string(value / unit) + mark;
  }
  // Only a column narrower than any figure's shortest form ("9E") is left.
  return text.size() <= width ? text : std::string(width, '*');
}

std::string HoursText(const StatsWindow& window, const CallTally& tally) {
  const std::size_t busiest = tally.BusiestHour();
  const long long most = tally.hours()[busiest];
  // BusiestHour names an hour even when none has a call, so the count decides.
  if (most == 0) {
    return "No calls in " + WindowText(window);
  }
  return "Busiest hour: " + TwoDigits(busiest) + ":00 to " + TwoDigits(busiest) + ":59, " +
         std::to_string(most) + " of " + Plural(tally.Total().calls, "call", "calls");
}

std::string HourlessText(const CallTally& tally) {
  return std::to_string(tally.hourless()) + " without an hour";
}

std::string WindowText(const StatsWindow& window) {
  if (window.days.size() == 1) {
    return "today, " + system::DateText(window.last());
  }
  return "the last " + std::to_string(window.days.size()) + " days, " +
         system::DateText(window.first()) + " to " + system::DateText(window.last());
}

Text DailyPage(std::string_view bbs_name, const StatsWindow& window, const CallTally& tally) {
  const std::vector<DaySpan> spans = DailyRows(window.days.size());
  std::vector<DayTally> sums(spans.size());
  long long busiest = 0;
  std::size_t busiest_row = 0;
  // The sums come before any row is drawn, because each bar is scaled to the busiest row.
  for (std::size_t r = 0; r < spans.size(); ++r) {
    for (std::size_t d = spans[r].first; d <= spans[r].last; ++d) {
      sums[r] += tally.days()[d];
    }
    // Of rows with equal calls the oldest is kept. If busiest stays 0, busiest_row means nothing
    // and is not used.
    if (sums[r].calls > busiest) {
      busiest = sums[r].calls;
      busiest_row = r;
    }
  }
  RowText headings(kHeadingColour);
  headings.LeftAligned("Date", kDateWidth).Skip(1).LeftAligned("Day", kDayWidth).Skip(1);
  for (std::size_t k = 0; k < kCountHeadings.size(); ++k) {
    headings.RightAligned(kCountHeadings[k], kCountWidths[k]).Skip(1);
  }
  // Measured from the headings, so the rows below must use the same widths and blanks for their
  // bars to fit.
  const std::size_t bar_cells = kRowWidth - headings.width();
  Text page = PageTop(bbs_name, "Calls of " + WindowText(window), headings);
  const auto span_date = [&](const DaySpan& span) {
    return span.first == span.last
               ? system::DateText(window.days[span.first])
               : ShortDate(window.days[span.first]) + "-" + ShortDate(window.days[span.last]);
  };
  for (std::size_t r = 0; r < spans.size(); ++r) {
    const DaySpan& span = spans[r];
    const std::string day = span.first == span.last ? WeekdayName(window.days[span.first])
                                                    : WeekdayName(window.days[span.first]) + "-" +
                                                          WeekdayName(window.days[span.last]);
    RowText row(kRowColour);
    row.LeftAligned(span_date(span), kDateWidth).Skip(1).LeftAligned(day, kDayWidth).Skip(1);
    AddCounts(row, sums[r]);
    row.Bar(sums[r].calls, busiest, bar_cells);
    page += row.Line();
  }
  RowText totals(kHeadingColour);
  totals.LeftAligned("Total", kDateWidth)
      .Skip(1)
      .LeftAligned(Plural(static_cast<long long>(window.days.size()), "day", "days"), kDayWidth)
      .Skip(1);
  AddCounts(totals, tally.Total());
  page += totals.Line();
  std::string box = " No calls in " + WindowText(window);
  if (busiest > 0) {
    const DaySpan& span = spans[busiest_row];
    box = span.first == span.last ? " Busiest day: " + WeekdayName(window.days[span.first]) + " " +
                                        system::DateText(window.days[span.first])
                                  : " Busiest " + std::to_string(span.last - span.first + 1) +
                                        " days: " + span_date(span);
    box += ", " + Plural(busiest, "call", "calls");
  }
  return page + PageEnd(box);
}

Text HoursPage(std::string_view bbs_name, const StatsWindow& window, const CallTally& tally) {
  constexpr std::size_t kHalfWidth = 35;
  constexpr std::size_t kGap = kRowWidth - 2 * kHalfWidth;
  const auto& hours = tally.hours();
  const std::size_t busiest = tally.BusiestHour();
  const long long most = hours[busiest];
  // The half below fits its counts to the same 7 columns; the two must change together. A busiest
  // count of 40 takes 2 columns and leaves 29 for the bar, so that hour fills its 35 exactly.
  const std::size_t count_width = FitNumber(most, 7).size();
  // "HH " the bar, a blank and the count within each half.
  const std::size_t bar_cells = kHalfWidth - 3 - 1 - count_width;
  RowText headings(kHeadingColour);
  headings.LeftAligned("Hour Calls", kHalfWidth).Skip(kGap).LeftAligned("Hour Calls", kHalfWidth);
  Text page = PageTop(bbs_name, "Calls by the hour of log-on, " + WindowText(window), headings);
  const auto half = [&](RowText& row, std::size_t hour) {
    const std::size_t start = row.width();
    row.Add(TwoDigits(hour)).Skip(1).Bar(hours[hour], most, bar_cells);
    row.Skip(1).Add(FitNumber(hours[hour], 7));
    // Pads the half to 35 columns so that the second one starts in line on every row; the min
    // keeps the unsigned subtraction from wrapping when the half is already full.
    row.Skip(start + kHalfWidth - std::min(row.width(), start + kHalfWidth));
  };
  // Each row pairs an hour with the one twelve later: 00 beside 12, down to 11 beside 23.
  for (std::size_t h = 0; h < 12; ++h) {
    RowText row(kRowColour);
    half(row, h);
    row.Skip(kGap);
    half(row, h + 12);
    page += row.Line();
  }
  std::string box = " " + HoursText(window, tally);
  if (tally.hourless() > 0) {
    const std::string more = "; " + HourlessText(tally);
    // Added whole or not at all, since PageEnd would cut it. "Busiest hour: 14:00 to 14:59, 12 of
    // 40 calls" with its leading blank takes 45 columns, and "; 3 without an hour" 19 more, so the
    // note is left out.
    if (box.size() + more.size() <= kBoxWidth) {
      box += more;
    }
  }
  return page + PageEnd(box);
}

Text TopPage(std::string_view bbs_name,
             const StatsWindow& window,
             const CallTally& tally,
             std::size_t count) {
  constexpr std::size_t kNameWidth = 30;
  // In the order of kHeadings and of the counts below. Rank and name take 35 columns, these 27
  // with their blanks, and a blank and the date 9: 71 of the row's 72.
  constexpr std::array<std::size_t, 4> kWidths = {6, 7, 5, 5};
  constexpr std::array<const char*, 4> kHeadings = {"Calls", "Mins", "UPs", "DNs"};
  RowText headings(kHeadingColour);
  headings.RightAligned("#", 3).Skip(1).LeftAligned("Caller's Name", kNameWidth).Skip(1);
  for (std::size_t k = 0; k < kHeadings.size(); ++k) {
    headings.RightAligned(kHeadings[k], kWidths[k]).Skip(1);
  }
  headings.Skip(1).LeftAligned("Last on", 8);
  Text page = PageTop(bbs_name, "Top callers of " + WindowText(window), headings);
  // At most 15 rows, which also keeps the rank with its full stop within 3 columns.
  const std::vector<TopCaller> top = tally.Top(std::min(count, kMaxTableRows));
  for (std::size_t rank = 0; rank < top.size(); ++rank) {
    const CallerTally& caller = top[rank].tally;
    RowText row(kRowColour);
    row.RightAligned(std::to_string(rank + 1) + ".", 3)
        .Skip(1)
        .LeftAligned(board::CleanCallerText(str::LeftBytes(top[rank].name, kNameWidth)), kNameWidth)
        .Skip(1);
    const std::array<long long, 4> counts = {caller.calls, caller.minutes, caller.uploads,
                                             caller.downloads};
    for (std::size_t k = 0; k < counts.size(); ++k) {
      row.RightAligned(FitNumber(counts[k], kWidths[k]), kWidths[k]).Skip(1);
    }
    // The caller's last day is an index into the window's days, not a date.
    row.Skip(1).Add(system::DateText(window.days[static_cast<std::size_t>(caller.last_day)]));
    page += row.Line();
  }
  // The box speaks of all the tally's callers and calls, not just of the rows listed.
  const long long calls = tally.Total().calls;
  const std::string box =
      calls == 0 ? " No calls in " + WindowText(window)
                 : " " + Plural(static_cast<long long>(tally.callers()), "caller", "callers") +
                       " made " + Plural(calls, "call", "calls") + " in these " +
                       Plural(static_cast<long long>(window.days.size()), "day", "days");
  return page + PageEnd(box);
}

}  // namespace vh::stats
