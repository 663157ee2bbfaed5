#include "stats/call_tally.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vh::stats {
namespace {

board::CallRecord Call(const std::string& name,
                       int day,
                       const std::string& minutes,
                       const std::string& on = "08:15") {
  board::CallRecord call;
  call.name = name + " ";  // as the header leaves it, a blank before "["
  call.day = day;
  call.minutes = minutes;
  call.on_time = on;
  call.uploads = 1;
  call.downloads = 2;
  call.messages = 3;
  return call;
}

std::vector<std::string> Names(const std::vector<TopCaller>& top) {
  std::vector<std::string> names;
  for (const TopCaller& caller : top) {
    names.push_back(caller.name + " " + std::to_string(caller.tally.calls) + "/" +
                    std::to_string(caller.tally.minutes) + "@" +
                    std::to_string(caller.tally.last_day));
  }
  return names;
}

TEST(CallTallyTest, TopCallersByCallsThenMinutesThenNameBytes) {
  CallTally tally(3);
  // Three calls each for B and A (A with more minutes); two each for the
  // rest, three of them with 10 minutes, told apart by their names' bytes
  // (lower case and bytes from 80h on after upper case).
  for (int k = 0; k < 3; ++k) {
    tally.Add(Call("BOB", k, "5"));
    tally.Add(Call("ANN", 2 - k, "6"));
  }
  for (const char* name : {"zed", "ZED",
                           "\x9A"
                           "DE",
                           "CAROL"}) {
    tally.Add(Call(name, 1, "4"));
    tally.Add(Call(name, 0, std::string(name) == "CAROL" ? "7" : "6"));
  }
  tally.Add(Call("DAN", 0, "x"));  // minutes that are no number count 0
  EXPECT_EQ(Names(tally.Top(10)),
            (std::vector<std::string>{"ANN 3/18@2", "BOB 3/15@2", "CAROL 2/11@1", "ZED 2/10@1",
                                      "zed 2/10@1",
                                      "\x9A"
                                      "DE 2/10@1",
                                      "DAN 1/0@0"}));
  EXPECT_EQ(Names(tally.Top(2)), (std::vector<std::string>{"ANN 3/18@2", "BOB 3/15@2"}));
  EXPECT_EQ(tally.callers(), 7u);
}

TEST(CallTallyTest, DaysHoursAndTotalsAddUpAndMerge) {
  CallTally first(2);
  first.Add(Call("ANN", 0, "10", "00:59"));
  first.Add(Call("BOB", 1, "20", "23:00"));
  CallTally second(2);
  second.Add(Call("ANN", 1, "5", "23:30"));
  second.Add(Call("EVE", 1, " 7 ", "9:30"));  // no hour in "9:"
  first.Merge(second);
  EXPECT_EQ(first.days()[0].calls, 1);
  EXPECT_EQ(first.days()[1].calls, 3);
  EXPECT_EQ(first.days()[1].minutes, 32);
  EXPECT_EQ(first.hours()[0], 1);
  EXPECT_EQ(first.hours()[23], 2);
  EXPECT_EQ(first.hourless(), 1);
  const DayTally total = first.Total();
  EXPECT_EQ(total.calls, 4);
  EXPECT_EQ(total.minutes, 42);
  EXPECT_EQ(total.uploads, 4);
  EXPECT_EQ(total.downloads, 8);
  EXPECT_EQ(total.messages, 12);
  EXPECT_EQ(Names(first.Top(1)), (std::vector<std::string>{"ANN 2/15@1"}));
}

// Twenty calls of 18-digit minutes pass what a long long holds: every sum
// they reach (the day, the caller, a merge of two tallies, the total) is
// held at the largest figure instead of wrapping to a small or negative one.
TEST(CallTallyTest, SumsPastTheLargestFigureAreHeldThere) {
  constexpr long long kLargest = std::numeric_limits<long long>::max();
  const std::string huge(18, '9');
  CallTally first(2);
  CallTally second(2);
  for (int k = 0; k < 10; ++k) {
    first.Add(Call("ANN", 0, huge));
    second.Add(Call("ANN", 1, huge));
  }
  EXPECT_EQ(first.days()[0].minutes, kLargest);
  EXPECT_EQ(first.Top(1).front().tally.minutes, kLargest);
  first.Merge(second);
  EXPECT_EQ(first.Total().minutes, kLargest);
  EXPECT_EQ(first.Top(1).front().tally.minutes, kLargest);
  EXPECT_EQ(first.Total().calls, 20);
  long long sum = kLargest - 1;
  AddHeld(sum, 1);
  EXPECT_EQ(sum, kLargest);
  AddHeld(sum, 1);
  EXPECT_EQ(sum, kLargest);
}

}  // namespace
}  // namespace vh::stats
