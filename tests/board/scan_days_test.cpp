// The days a scan takes: today by the clock or a window of days, and the
// one rule of a header of those days, held by one table on every path the
// scan reads a header by: the rule itself, the skim on each of its vector
// paths, and the line reader.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/log_skim.h"
#include "board/scan_days.h"
#include "board/scanner.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"

namespace vh::board {
namespace {

const std::string kSep(40, '-');
const system::FixedClock kClock({1993, 12, 3});

// The week that ends on 01/03/94: 12/28/93 is day 0, 01/03/94 day 6.
std::vector<system::Date> WeekAcrossTheYearEnd() {
  return {{1993, 12, 28}, {1993, 12, 29}, {1993, 12, 30}, {1993, 12, 31},
          {1994, 1, 1},   {1994, 1, 2},   {1994, 1, 3}};
}

struct HeaderCase {
  const char* what;
  bool window;       // the week across the year end, else today (12/03/93)
  std::string end;   // what the header ends with after "... bps on "
  int expected_day;  // -1: no header of the days
};

const HeaderCase kHeaderCases[] = {
    {"today's date", false, "12/03/93", 0},
    {"the same day and month of the year before", false, "12/03/92", -1},
    {"the same day and month ten years on", false, "12/03/03", -1},
    {"the next day", false, "12/04/93", -1},
    {"the month before", false, "11/03/93", -1},
    {"a blank after the date", false, "12/03/93 ", -1},
    {"hyphens for slashes", false, "12-03-93", -1},
    {"a one-digit month", false, " 2/03/93", -1},
    {"the window's first day", true, "12/28/93", 0},
    {"the old year's last day", true, "12/31/93", 3},
    {"the new year's first day", true, "01/01/94", 4},
    {"the window's last day", true, "01/03/94", 6},
    {"the day before the window", true, "12/27/93", -1},
    {"the day after the window", true, "01/04/94", -1},
    {"the old year's last day a year on", true, "12/31/94", -1},
    {"the new year's first day a year before", true, "01/01/93", -1},
};

ScanDays DaysOf(const HeaderCase& c) {
  return c.window ? ScanDays::Window(WeekAcrossTheYearEnd()) : ScanDays::Today(kClock);
}

// A header whose date stands `pad` bytes further on, so that the skim's
// rounds meet it at every offset.
std::string Header(const HeaderCase& c, std::size_t pad) {
  return "14:22 JOHN SMITH" + std::string(pad, 'H') + " [3] x ANYTOWN, FL at 2400 bps on " + c.end;
}

std::string RecordOf(const std::string& header) {
  return kSep + "\r\n" + header + "\r\n" +
         "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n14:40 READY FOR CALLS\r\n";
}

TEST(HeaderOfScanDaysTest, TheRuleItself) {
  for (const HeaderCase& c : kHeaderCases) {
    ScanDays days = DaysOf(c);
    const bool header = IsHeaderOfScanDays(Header(c, 0), days);
    EXPECT_EQ(header, c.expected_day >= 0) << c.what;
    if (header) {
      EXPECT_EQ(days.last_found(), c.expected_day) << c.what;
    }
    // The line's last 8 bytes alone are the same test.
    const std::string line = Header(c, 0);
    EXPECT_EQ(IsHeaderOfScanDays(std::string_view(line).substr(line.size() - 8), days), header)
        << c.what;
  }
}

TEST(HeaderOfScanDaysTest, TheSkimOnEveryPath) {
  for (const SearchPath path :
       {SearchPath::kScalar, SearchPath::kSse2, SearchPath::kAvx2, SearchPath::kNeon}) {
    if (!CanTake(path)) {
      continue;
    }
    for (const HeaderCase& c : kHeaderCases) {
      for (std::size_t pad = 0; pad < 64; ++pad) {
        ScanDays days = DaysOf(c);
        const std::string bytes =
            kSep + "\r\n" + Header(c, pad) + "\r\n" + std::string(70, 'x') + "\r\n" + kSep + "\r\n";
        const Skim skim = SkimLines(path, bytes, LogEventWanted::kSeparator, days);
        ASSERT_EQ(skim.stop == SkimStop::kDayHeader, c.expected_day >= 0)
            << c.what << ", path " << static_cast<int>(path) << ", pad " << pad;
        if (c.expected_day >= 0) {
          EXPECT_EQ(skim.consumed, kSep.size() + 2) << c.what;
          EXPECT_EQ(days.last_found(), c.expected_day) << c.what;
        }
      }
    }
  }
}

TEST(HeaderOfScanDaysTest, TheScanLineByLineAndSkimmed) {
  // A reader with blocks of one byte never holds a whole line, so the scan
  // reads every line by the line reader; the default blocks skim.
  for (const std::size_t block : {std::size_t{1}, files::TextReader::kDefaultBlockSize}) {
    for (const HeaderCase& c : kHeaderCases) {
      const std::string log = RecordOf(Header(c, 0));
      files::TextReader reader(std::make_unique<files::MemorySource>(log), block);
      ScanDays days = DaysOf(c);
      HideList hide = HideList::FromBytes("");
      std::vector<int> calls;
      ScanActivityLog(reader, days, hide,
                      [&](const CallRecord& call) { calls.push_back(call.day); });
      EXPECT_EQ(calls, c.expected_day >= 0 ? std::vector<int>{c.expected_day} : std::vector<int>{})
          << c.what << ", blocks of " << block;
    }
  }
}

TEST(ScanDaysTest, TodayAsksTheClockAtEveryTest) {
  class Turning : public system::Clock {
   public:
    system::Date Today() const override {
      return ++asks_ < 3 ? system::Date{1993, 12, 3} : system::Date{1993, 12, 4};
    }

   private:
    mutable int asks_ = 0;
  };
  const Turning clock;
  ScanDays days = ScanDays::Today(clock);
  EXPECT_EQ(days.Find("12/03/93"), 0);
  EXPECT_EQ(days.Find("12/03/93"), 0);
  EXPECT_EQ(days.Find("12/03/93"), -1);  // past midnight
  EXPECT_EQ(days.Find("12/04/93"), 0);
  EXPECT_TRUE(days.today());
  EXPECT_EQ(days.size(), 1u);
}

TEST(ScanDaysTest, AWindowOfAYearAndADayFindsEachOfItsDays) {
  std::vector<system::Date> year;
  for (system::Date d{2024, 1, 1}; year.size() < ScanDays::kMaxDays; ++d.day) {
    if (d.day > 31 ||
        (d.day > 30 && (d.month == 4 || d.month == 6 || d.month == 9 || d.month == 11)) ||
        (d.month == 2 && d.day > 29)) {
      d = {d.year + (d.month == 12 ? 1 : 0), d.month % 12 + 1, 1};
    }
    year.push_back(d);
  }
  ScanDays days = ScanDays::Window(year);
  EXPECT_FALSE(days.today());
  EXPECT_EQ(days.size(), ScanDays::kMaxDays);
  for (std::size_t k = 0; k < year.size(); ++k) {
    const std::string date = system::DateText(year[k]);
    ASSERT_EQ(days.Find(date.data()), static_cast<int>(k)) << date;
  }
  EXPECT_EQ(days.Find("01/01/25"), -1);  // 2025's first day is the window's 367th
  EXPECT_EQ(days.Find("12/31/23"), -1);
}

TEST(ScanDaysTest, AWindowHoldsOneToAYearAndADayOfDistinctDates) {
  EXPECT_THROW(ScanDays::Window({}), std::invalid_argument);
  EXPECT_THROW(ScanDays::Window(std::vector<system::Date>(367, system::Date{1993, 12, 3})),
               std::invalid_argument);
  // A hundred years apart, the log writes two days alike.
  EXPECT_THROW(ScanDays::Window({{1993, 12, 3}, {2093, 12, 3}}), std::invalid_argument);
}

}  // namespace
}  // namespace vh::board
