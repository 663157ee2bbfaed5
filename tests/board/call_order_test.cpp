#include "board/call_order.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/call_record.h"

namespace vh::board {
namespace {

// Calls of each log as (day, log-on time, name), in the log's order.
using Log = std::vector<std::tuple<int, std::string, std::string>>;

// The names in the order of the calls' keys.
std::vector<std::string> Ordered(CallOrder order, const std::vector<Log>& logs) {
  std::map<std::string, std::string> by_key;
  for (std::size_t log = 0; log < logs.size(); ++log) {
    std::uint64_t number = 0;
    for (const auto& [day, on_time, name] : logs[log]) {
      CallRecord call;
      call.day = day;
      call.on_time = on_time;
      call.name = name;
      const bool unique = by_key.emplace(CallOrderKey(order, call, log, number++), name).second;
      EXPECT_TRUE(unique) << name;
    }
  }
  std::vector<std::string> names;
  names.reserve(by_key.size());
  for (const auto& [key, name] : by_key) {
    names.push_back(name);
  }
  return names;
}

TEST(CallOrderTest, LogOnTimesCompareAsBytesAndTiesKeepTheLogsOrder) {
  const std::vector<Log> logs = {
      {{0, "10:00", "a1"}, {0, "09:00", "a2"}, {0, "10:00", "a3"}},
      {},
      {{0, "10:00", "c1"},
       {0, "9:59 ", "c2"},
       {0, "08:00", "c3"},
       {0,
        "\xB0"
        "0:00",
        "c4"}},
      {{0, "09:00", "d1"}, {0, "10:0", "d2"}, {0, std::string("10:0\0", 5), "d3"}},
  };
  // "9:59 " is after "10:00" byte by byte, a short time before a longer one
  // it begins (even one that goes on with a NUL), a byte above 7Fh after
  // every digit.
  EXPECT_EQ(Ordered(CallOrder::kByLogOnTime, logs),
            (std::vector<std::string>{"c3", "a2", "d1", "d2", "d3", "a1", "a3", "c1", "c2", "c4"}));
}

// A busy minute: 24 calls of the same time, in the logs' order, then each
// log's.
TEST(CallOrderTest, EveryTieOfABusyMinuteKeepsLogThenCallOrder) {
  std::vector<Log> logs;
  std::vector<std::string> expected;
  for (const std::string log : {"a", "b", "c", "d"}) {
    logs.emplace_back();
    for (int call = 1; call <= 8; ++call) {
      logs.back().emplace_back(0, call % 4 == 0 ? "12:01" : "12:00", log + std::to_string(call));
    }
  }
  for (const char* minute : {"12:00", "12:01"}) {
    for (const Log& log : logs) {
      for (const auto& [day, on_time, name] : log) {
        if (on_time == minute) {
          expected.push_back(name);
        }
      }
    }
  }
  EXPECT_EQ(Ordered(CallOrder::kByLogOnTime, logs), expected);
}

// Days first in both orders; within a day one log keeps its own order,
// whatever the times say, and logs merged go by the time.
TEST(CallOrderTest, DaysComeFirst) {
  const std::vector<Log> one = {{{1, "08:00", "x1"},
                                 {0, "23:00", "x2"},
                                 {1, "07:00", "x3"},
                                 {300, "00:00", "x4"},
                                 {0, "01:00", "x5"}}};
  EXPECT_EQ(Ordered(CallOrder::kLogOrder, one),
            (std::vector<std::string>{"x2", "x5", "x1", "x3", "x4"}));
  const std::vector<Log> two = {{{1, "08:00", "a1"}, {0, "23:00", "a2"}},
                                {{0, "22:00", "b1"}, {1, "07:00", "b2"}}};
  EXPECT_EQ(Ordered(CallOrder::kByLogOnTime, two),
            (std::vector<std::string>{"b1", "a2", "b2", "a1"}));
}

TEST(CallRecordTest, EncodedCallsComeBackWhole) {
  CallRecord hostile{.name = std::string("NUL\0 and \xFF", 10),
                     .location = std::string(20000, 'L'),
                     .speed = "LOCAL",
                     .on_time = "10:00",
                     .off_time = "",
                     .how_ended = "C",
                     .minutes = " 12 ",
                     .uploads = 3,
                     .downloads = 1.5e9F,
                     .messages = -1,
                     .new_users = 0.25F,
                     .day = 365};
  for (const CallRecord& call : {CallRecord{}, hostile}) {
    const std::string bytes = EncodeCallRecord(call);
    EXPECT_EQ(DecodeCallRecord(bytes), call);
    EXPECT_THROW(DecodeCallRecord(std::string_view(bytes).substr(0, bytes.size() - 1)),
                 std::length_error);
  }
}

}  // namespace
}  // namespace vh::board
