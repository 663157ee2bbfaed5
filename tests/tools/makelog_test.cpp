// vespholo-makelog as a sysop runs it: its help, and a day's calls spread
// over the day as a board's come.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"

namespace vh::testing {
namespace {

// The hour (0 to 23) of each log-on, and the minutes of each log-on and
// the sign-off after it, of the calls dated `date`, in log order.
struct Day {
  std::array<int, 24> per_hour{};
  std::vector<std::pair<int, int>> on_off;  // minutes of the day
};

int Minutes(const std::string& line) {
  return std::stoi(line.substr(0, 2)) * 60 + std::stoi(line.substr(3, 2));
}

Day CallsOf(const std::string& log, const std::string& date) {
  Day day;
  std::istringstream in(log);
  bool in_call = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.ends_with(" on " + date) && line.size() > 5) {
      ++day.per_hour[static_cast<std::size_t>(Minutes(line) / 60)];
      day.on_off.emplace_back(Minutes(line), -1);
      in_call = true;
    } else if (in_call && line.find(". Time Logged: ") != std::string::npos) {
      day.on_off.back().second = Minutes(line);
      in_call = false;
    }
  }
  return day;
}

TEST(MakelogTest, HelpNamesEveryOptionAndABadOneIsABadCommandLine) {
  TempDir dir;
  const BinaryResult help = RunBinary(VESPHOLO_MAKELOG, {"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--size", "--today", "--calls", "--days", "--seed", "--nodes"}) {
    EXPECT_NE(help.out.find(std::string("  ") + option), std::string::npos) << option;
  }
  const BinaryResult version = RunBinary(VESPHOLO_MAKELOG, {"--version"}, dir.path());
  EXPECT_EQ(version.out, "vespholo-makelog " VESPHOLO_VERSION "\n");
  const BinaryResult bad = RunBinary(VESPHOLO_MAKELOG, {"--sise", "1M"}, dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.starts_with("vespholo-makelog: unknown option '--sise'\n")) << bad.err;
  EXPECT_TRUE(bad.err.ends_with("Try 'vespholo-makelog --help'.\n")) << bad.err;
}

// Few calls in the small hours, most in the evening, and no hour that
// takes what did not fit the day: each hour holds about its share.
TEST(MakelogTest, ADaysCallsComeAsABoardsDo) {
  TempDir dir;
  for (const int calls : {60, 200, 3000}) {
    SCOPED_TRACE(calls);
    const BinaryResult made = RunBinary(
        VESPHOLO_MAKELOG,
        {"--size", "1K", "--days", "1", "--calls", std::to_string(calls), "--today", "01/03/27"},
        dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const Day day = CallsOf(made.out, "01/03/27");
    ASSERT_GE(std::accumulate(day.per_hour.begin(), day.per_hour.end(), 0), calls * 9 / 10);
    const int night = day.per_hour[2] + day.per_hour[3] + day.per_hour[4] + day.per_hour[5];
    const int evening = day.per_hour[19] + day.per_hour[20] + day.per_hour[21] + day.per_hour[22];
    EXPECT_GT(evening, 5 * night) << "night " << night << ", evening " << evening;
    const double mean = calls / 24.0;
    for (int hour = 0; hour < 24; ++hour) {
      EXPECT_LT(day.per_hour[static_cast<std::size_t>(hour)], 2.5 * mean + 3) << "hour " << hour;
    }
    EXPECT_LT(day.per_hour[23], day.per_hour[20]) << "the day's last hour is no pile";
    if (calls < 700) {
      // One line: each call signs off before the next logs on.
      for (std::size_t k = 1; k < day.on_off.size(); ++k) {
        if (day.on_off[k - 1].second >= 0) {
          EXPECT_LT(day.on_off[k - 1].second, day.on_off[k].first) << "call " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vh::testing
