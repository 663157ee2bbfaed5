// The statistics' display files as a caller's screen shows them: snapshots
// of their text, and every page within one 80 x 24 screen whatever the
// window, the numbers and the names.
#include "stats/stats_pages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/text/utf8.h"
#include "stats/stats_options.h"

namespace vh::stats {
namespace {

// The page's rows as text: the display codes taken out, the glyphs in
// UTF-8, one string a row (CR LF ends a row).
std::vector<std::string> Rows(const std::string& page) {
  // One row is open from the start, so text before the first CR LF has a place to go.
  std::vector<std::string> rows(1);
  for (std::size_t k = 0; k < page.size(); ++k) {
    const char c = page[k];
    if (c == '@') {
      // A code runs from one @ to the next. In "@CLS@" the search from index 0 finds index 4, and
      // the loop's own step then goes on at 5.
      const std::size_t end = page.find('@', k + 1);
      if (end == std::string::npos) {
        ADD_FAILURE() << "an @ without its code's end";
        // Going on would set k to npos, which the loop's step wraps to 0, and the page would be
        // read again without end.
        break;
      }
      k = end;
      continue;
    }
    if (c == '\r') {
      // A CR as the last byte is reported too: reading a const string at its size gives a NUL,
      // which is not the LF wanted.
      EXPECT_EQ(page[k + 1], '\n');
      ++k;
      rows.emplace_back();
      continue;
    }
    EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control byte in row " << rows.size();
    rows.back() += Utf8(display::Cp437ToUnicode(static_cast<unsigned char>(c)));
  }
  // What follows the last CR LF is dropped unseen, so the ends of the pages are checked on their
  // raw bytes in the last test.
  rows.pop_back();  // after the last CR LF
  return rows;
}

// Columns of a row of UTF-8 text.
std::size_t Columns(const std::string& row) {
  std::size_t columns = 0;
  for (const char c : row) {
    // Counts the bytes that start a character: "▌" is three bytes, two of them continuations, and
    // adds 1.
    columns += IsUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  }
  return columns;
}

// Takes the rows from "from" up to but not including "to", counted from 0. A page that is too
// short gives less text and so a failed comparison, not a read past the end.
std::string Joined(const std::vector<std::string>& rows, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t k = from; k < to && k < rows.size(); ++k) {
    text += rows[k] + "\n";
  }
  return text;
}

board::CallRecord Call(const std::string& name, int day, const std::string& on, int minutes) {
  board::CallRecord call;
  call.name = name + " ";
  call.day = day;
  call.on_time = on;
  call.minutes = std::to_string(minutes);
  // A call on day 0 brings one new user and later ones none, so the New column has something to
  // show on the first row only.
  call.new_users = day == 0 ? 1 : 0;
  call.uploads = 1;
  call.messages = 2;
  return call;
}

// A week across the year's end: two calls on the first day, none on the
// second, four on the last.
struct Week {
  // The window and the tally must have the same number of days, as a call's day counts from the
  // window's first: day 0 is 12/27/26 and day 6 is 01/02/27.
  StatsWindow window = StatsWindow::Ending({2027, 1, 2}, 7);
  CallTally tally{7};
  Week() {
    tally.Add(Call("MARY JONES", 0, "08:15", 16));
    tally.Add(Call("Dave Miller", 0, "20:02", 7));
    // Out of order by time, and with 20:10 and 20:40 in the same hour as Dave Miller's 20:02,
    // which makes 20 the busiest hour with 3 calls.
    for (const char* on : {"20:10", "20:40", "21:00", "09:30"}) {
      tally.Add(Call("MARY JONES", 6, on, 10));
    }
  }
};

TEST(StatsPagesTest, DailyChartSnapshot) {
  const Week week;
  const std::vector<std::string> rows = Rows(DailyPage("Gullmere", week.window, week.tally));
  // The busiest day's bar fills all 17 columns; 2 calls against 4 come to 8.5 and are drawn as 9.
  // The minutes add up to 16 + 7 + 4 x 10 = 63. The two empty rows at the end hold display codes
  // alone, which Rows takes out.
  EXPECT_EQ(Joined(rows, 2, 17),
            "▌▌              Calls of the last 7 days, 12/27/26 to 01/02/27              ▐ ▐\n"
            "▌▌ Date        Day      Calls    Mins  New  UPs  DNs  Msg                   ▐ ▐\n"
            "▌▌ 12/27/26    Sun          2      23    2    2    0    4 ▄▄▄▄▄▄▄▄▄         ▐ ▐\n"
            "▌▌ 12/28/26    Mon          0       0    0    0    0    0                   ▐ ▐\n"
            "▌▌ 12/29/26    Tue          0       0    0    0    0    0                   ▐ ▐\n"
            "▌▌ 12/30/26    Wed          0       0    0    0    0    0                   ▐ ▐\n"
            "▌▌ 12/31/26    Thu          0       0    0    0    0    0                   ▐ ▐\n"
            "▌▌ 01/01/27    Fri          0       0    0    0    0    0                   ▐ ▐\n"
            "▌▌ 01/02/27    Sat          4      40    0    4    0    8 ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ ▐ ▐\n"
            "▌▌ Total       7 days       6      63    2    6    0   12                   ▐ ▐\n"
            "▌.     · ┌─────────────────────────────────────────────────────────┐    ·    .▐\n"
            "▌    .   │ Busiest day: Sat 01/02/27, 4 calls                      │  .    ·  ▐\n"
            "▌  .█ ·  └─────────────────────────────────────────────────────────┘ . ·      ▐\n"
            "\n"
            "\n");
  EXPECT_EQ(rows.front(), "");  // @NOPAUSE@@CLS@
  EXPECT_NE(rows[1].find("■Gullmere■"), std::string::npos);
}

TEST(StatsPagesTest, HoursChartSnapshot) {
  const Week week;
  const std::vector<std::string> rows = Rows(HoursPage("Gullmere", week.window, week.tally));
  // The hours stand in two halves of twelve from row 4 on, so row 12 has hours 08 and 20. Rows 4
  // to 11, without calls, are left out here. The bars scale to the busiest hour: 3 calls take 30
  // columns, 1 call takes 10.
  EXPECT_EQ(Joined(rows, 3, 4) + Joined(rows, 12, 19),
            "▌▌ Hour Calls                           Hour Calls                          ▐ ▐\n"
            "▌▌ 08 ▄▄▄▄▄▄▄▄▄▄ 1                      20 ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ 3 ▐ ▐\n"
            "▌▌ 09 ▄▄▄▄▄▄▄▄▄▄ 1                      21 ▄▄▄▄▄▄▄▄▄▄ 1                     ▐ ▐\n"
            "▌▌ 10  0                                22  0                               ▐ ▐\n"
            "▌▌ 11  0                                23  0                               ▐ ▐\n"
            "▌.     · ┌─────────────────────────────────────────────────────────┐    ·    .▐\n"
            "▌    .   │ Busiest hour: 20:00 to 20:59, 3 of 6 calls              │  .    ·  ▐\n"
            "▌  .█ ·  └─────────────────────────────────────────────────────────┘ . ·      ▐\n");
}

TEST(StatsPagesTest, TopCallersSnapshot) {
  const Week week;
  const std::vector<std::string> rows = Rows(TopPage("Gullmere", week.window, week.tally, 10));
  // A caller's calls are added up over the whole window: MARY JONES has one of 16 minutes and four
  // of 10, so 5 calls and 56 minutes, and the date is that of her latest day.
  EXPECT_EQ(Joined(rows, 2, 9),
            "▌▌           Top callers of the last 7 days, 12/27/26 to 01/02/27           ▐ ▐\n"
            "▌▌   # Caller's Name                   Calls    Mins   UPs   DNs  Last on   ▐ ▐\n"
            "▌▌  1. MARY JONES                          5      56     5     0  01/02/27  ▐ ▐\n"
            "▌▌  2. Dave Miller                         1       7     1     0  12/27/26  ▐ ▐\n"
            "▌.     · ┌─────────────────────────────────────────────────────────┐    ·    .▐\n"
            "▌    .   │ 2 callers made 6 calls in these 7 days                  │  .    ·  ▐\n"
            "▌  .█ ·  └─────────────────────────────────────────────────────────┘ . ·      ▐\n");
}

TEST(StatsPagesTest, AWindowWithoutCallsShowsZerosAndAnEmptyList) {
  const StatsWindow window = StatsWindow::Ending({2026, 12, 26}, 3);
  const CallTally tally(3);
  const std::vector<std::string> top = Rows(TopPage("Gullmere", window, tally, 10));
  EXPECT_EQ(top.size(), 9u);  // no rows between the headings and the box
  // Rows 2 and 3 are the headings and row 4 the top of the box, so its text is in row 5.
  EXPECT_NE(top[5].find("No calls in the last 3 days, 12/24/26 to 12/26/26"), std::string::npos);
  const std::vector<std::string> daily = Rows(DailyPage("Gullmere", window, tally));
  EXPECT_NE(daily[4].find("12/24/26    Thu          0       0"), std::string::npos);
  EXPECT_NE(Rows(HoursPage("Gullmere", window, tally))[4].find(" 00  0 "), std::string::npos);
}

TEST(StatsPagesTest, DailyRowsAreDaysWeeksOrLongerSpansThatFit) {
  // Up to 14 days get a row each; beyond that a row takes 7, then 14, then 28 days, the first of
  // these that needs no more than 14 rows. Full spans are counted back from the newest day, so the
  // oldest row gets what is left: 30 days are four weeks and 2 days, 366 are 13 spans of 28 and 2
  // days.
  const struct {
    std::size_t days;
    std::size_t rows;
    std::size_t span;        // days in the newest row
    std::size_t first_span;  // and in the oldest
  } kCases[] = {
      {1, 1, 1, 1},   {7, 7, 1, 1},   {14, 14, 1, 1},    {15, 3, 7, 1},   {30, 5, 7, 2},
      {98, 14, 7, 7}, {99, 8, 14, 1}, {196, 14, 14, 14}, {197, 8, 28, 1}, {366, 14, 28, 2},
  };
  for (const auto& c : kCases) {
    const std::vector<DaySpan> rows = DailyRows(c.days);
    // Stops the test on a wrong count, since front() and back() below need at least one row.
    ASSERT_EQ(rows.size(), c.rows) << c.days;
    EXPECT_EQ(rows.front().first, 0u) << c.days;
    EXPECT_EQ(rows.back().last, c.days - 1) << c.days;
    EXPECT_EQ(rows.back().last - rows.back().first + 1, c.span) << c.days;
    EXPECT_EQ(rows.front().last - rows.front().first + 1, c.first_span) << c.days;
    // With both ends checked above, rows that follow on from each other cover each day exactly
    // once.
    for (std::size_t r = 1; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].first, rows[r - 1].last + 1) << c.days;
    }
  }
}

// The help's word for when days share a row is what the chart does.
TEST(StatsPagesTest, TheHelpSaysHowManyDaysTheChartShowsADayARow) {
  const std::string help = StatsUsageText();
  const std::size_t at = help.find("A window of more than ");
  ASSERT_NE(at, std::string::npos) << help;
  // The phrase is 22 characters long, so this starts at its last blank; stoul skips that and stops
  // after the digits.
  const std::size_t days = std::stoul(help.substr(at + 21));
  // The number in the help is the last window with a row for each day; one day more must already
  // share rows.
  EXPECT_EQ(DailyRows(days).size(), days);
  EXPECT_LT(DailyRows(days + 1).size(), days + 1);
}

// A board's name too long for the title bar is cut after a word.
TEST(StatsPagesTest, ALongBoardNameIsCutAtAWordInTheTitle) {
  const StatsWindow window = StatsWindow::Ending({2026, 12, 26}, 7);
  const CallTally tally(7);
  const std::string name =
      "The Northern Reach Bulletin Board System of Gullmere and Tharnholm Isles";
  const std::string title = Rows(DailyPage(name, window, tally))[1];
  // The square right after "and" shows that the blank at the cut is gone too.
  EXPECT_NE(title.find("\xE2\x96\xA0The Northern Reach Bulletin Board System of Gullmere "
                       "and\xE2\x96\xA0"),
            std::string::npos)
      << title;
}

TEST(StatsPagesTest, NumbersTooWideForTheirColumnGoInThousandsOrMillions) {
  EXPECT_EQ(FitNumber(0, 5), "0");
  EXPECT_EQ(FitNumber(99999, 5), "99999");
  // The digits are cut, not rounded, and the smallest unit that fits is taken: 123456789 would be
  // 123456k, 7 characters for a width of 5, so it goes on to 123M.
  EXPECT_EQ(FitNumber(100000, 5), "100k");
  EXPECT_EQ(FitNumber(123456789, 5), "123M");
  EXPECT_EQ(FitNumber(999999999999LL, 4), "999G");
  EXPECT_EQ(FitNumber(1234, 3), "1k");
  // In 7 columns 12345T fits, while 12345678G would take 9; with only 4 columns the next unit
  // gives 12P.
  EXPECT_EQ(FitNumber(12345678901234567LL, 7), "12345T");
  EXPECT_EQ(FitNumber(12345678901234567LL, 4), "12P");
  // The largest long long is about 9.2 x 10^18. As 9223P it needs 5 columns, so even a width of 4
  // leads to 9E.
  EXPECT_EQ(FitNumber(std::numeric_limits<long long>::max(), 4), "9E");
  EXPECT_EQ(FitNumber(std::numeric_limits<long long>::max(), 2), "9E");
  // Not even one digit with a unit fits in one column, so a star stands for the number.
  EXPECT_EQ(FitNumber(12, 1), "*");
}

// Every page fits one screen: no row wider than 79 columns, no more than
// 24 rows with the one the pause's prompt stands on, for a year's window,
// huge numbers, long names and a long BBS name.
TEST(StatsPagesTest, EveryPageFitsOneScreen) {
  // 2024 is a leap year, so 366 days are the whole of it, the longest window --days takes.
  const StatsWindow year = StatsWindow::Ending({2024, 12, 31}, 366);
  CallTally busy(366);
  for (int k = 0; k < 40; ++k) {
    board::CallRecord call =
        Call(std::string(200, static_cast<char>('A' + k % 26)) + std::to_string(k), k * 9 % 366,
             "23:59", 999999999);
    call.uploads = 16777216;
    call.downloads = 16777216;
    call.messages = 16777216;
    call.new_users = 16777216;
    for (int n = 0; n < 100; ++n) {
      busy.Add(call);
    }
  }
  // One call of 17-digit minutes, and twenty of 18 digits whose sums are
  // held at the largest figure.
  const StatsWindow week = StatsWindow::Ending({2027, 1, 2}, 7);
  CallTally one_huge(7);
  board::CallRecord huge = Call("MARY JONES", 6, "09:30", 0);
  huge.minutes = std::string(17, '9');
  one_huge.Add(huge);
  CallTally held(7);
  huge.minutes = std::string(18, '9');
  // Nine such calls still fit in a long long; the tenth passes its largest value.
  for (int n = 0; n < 20; ++n) {
    held.Add(huge);
  }
  const struct {
    const char* what;
    const StatsWindow& window;
    const CallTally& tally;
  } kCases[] = {
      {"a busy year", year, busy},
      {"one call of 17-digit minutes", week, one_huge},
      {"sums held at the largest figure", week, held},
  };
  // No blank in it, so there is no word's end to cut at and the title bar must still hold.
  const std::string long_name(75, 'N');
  for (const auto& c : kCases) {
    for (const std::string& page :
         {DailyPage(long_name, c.window, c.tally), HoursPage(long_name, c.window, c.tally),
          TopPage(long_name, c.window, c.tally, 15)}) {
      const std::vector<std::string> rows = Rows(page);
      EXPECT_LE(rows.size(), 24u) << c.what;  // the last is the row the pause's prompt stands on
      for (const std::string& row : rows) {
        // Columns and not bytes, since the frame's glyphs take three bytes each in UTF-8.
        EXPECT_LE(Columns(row), 79u) << c.what << "\n" << row;
      }
      // Looked for in the page itself, because Rows leaves no trace of the codes.
      EXPECT_TRUE(page.starts_with("@NOPAUSE@@CLS@\r\n")) << c.what;
      EXPECT_TRUE(page.ends_with("@0F@\r\n@PAUSE@\r\n")) << c.what;
    }
  }
}

}  // namespace
}  // namespace vh::stats
