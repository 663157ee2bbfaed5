#include "board/node_logs.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/reading/open_for_reading.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

// A board of `count` node logs in dir, each with a call and a hidden
// call of today, and the extra lines `more` gives for a node.
std::vector<std::string> Board(const testing::TempDir& dir,
                               std::size_t count,
                               const std::function<std::string(std::size_t)>& more) {
  const std::string sep(40, '-');
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    std::string log;
    for (const std::string who : {"CALLER", "HIDDEN"}) {
      log += sep + "\r\n12:00 " + who + " " + n + " [1] x TOWN at 2400 bps on 12/03/93\r\n" +
             "12:05 Signed off NORMALLY. Time Logged: 5 with 1 left\r\n";
    }
    paths.push_back(dir.Write("ACTIVITY." + n, log + more(i)));
  }
  dir.Write("noshow.lst", "hidden\r\n");
  return paths;
}

// More logs than threads: each log's calls in its own order, the hide list
// shared and its count exact.
TEST(NodeScanTest, ScanNodeLogsScansEachLogOnItsOwn) {
  testing::TempDir dir;
  const std::size_t count = 3 * std::max(1U, std::thread::hardware_concurrency()) + 1;
  const std::vector<std::string> paths = Board(dir, count, [](std::size_t i) {
    return i == 9
               ? std::string(40, '-') + "\r\n13:00 STILL ON [1] x TOWN at 2400 bps on 12/03/93\r\n"
               : std::string();
  });
  HideList hide(dir.path());
  std::mutex mutex;
  std::vector<std::string> calls(count);
  const system::FixedClock clock({1993, 12, 3});
  const std::vector<NodeLog> logs =
      ScanNodeLogs(paths, ScanDays::Today(clock), hide,
                   {.on_call =
                        [&](std::size_t node, std::uint64_t number, const CallRecord& call) {
                          const std::lock_guard<std::mutex> lock(mutex);
                          calls[node] += std::to_string(number) + " " + call.name;
                        },
                    .on_malformed = {},
                    .on_log_end = {},
                    .on_restart = {}});
  ASSERT_EQ(logs.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const NodeLog& log = logs[i];
    EXPECT_EQ(log.path, paths[i]);
    EXPECT_TRUE(log.scanned && log.opened && !log.error) << i;
    EXPECT_EQ(log.calls, 1) << i;
    EXPECT_EQ(calls[i], "0 CALLER " + std::to_string(i) + " ");
    EXPECT_EQ(log.summary.hidden, 1) << i;
    EXPECT_EQ(log.summary.call_on_line, i == 9) << i;
  }
  EXPECT_EQ(hide.hidden(), static_cast<long>(count));
  ThrowFirstNodeError(logs);
}

// The error reported is that of the first failed log by order, whichever
// thread met its error first.
TEST(NodeScanTest, TheFirstFailedLogInOrderIsReported) {
  testing::TempDir dir;
  std::vector<std::string> paths = Board(dir, 12, [](std::size_t i) {
    return i == 5 || i == 7
               ? std::string(40, '-') + "\r\n13:00 BROKEN x TOWN at 2400 bps on 12/03/93\r\n"
               : std::string();
  });
  paths.push_back(dir / "MISSING");
  HideList hide(dir.path());
  for (int run = 0; run < 20; ++run) {
    const std::vector<NodeLog> logs = ScanNodeLogs(paths, system::FixedClock({1993, 12, 3}), hide);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_TRUE(logs[i].scanned) << i;
    }
    EXPECT_TRUE(logs[5].error && !logs[5].scanned);
    try {
      ThrowFirstNodeError(logs);
      FAIL() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::kBadCut);
      EXPECT_EQ(error.what(), "activity log \"" + paths[5] +
                                  "\" line 8: today's header has no \"[\" after the caller's name");
    }
  }
}

// With handlers, each log's calls and malformed records go to them with the
// log's index, on its thread, and a malformed record stops no log.
TEST(NodeScanTest, HandlersTakeEachLogsCallsAndMalformedRecords) {
  testing::TempDir dir;
  const std::vector<std::string> paths = Board(dir, 6, [](std::size_t i) {
    return i % 2 == 1 ? std::string(40, '-') + "\r\n13:00 BROKEN x TOWN at 2400 bps on 12/02/93\r\n"
                      : std::string();
  });
  HideList hide(dir.path());
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::string> malformed;
  const std::vector<NodeLog> logs = ScanNodeLogs(
      paths, ScanDays::Window({{1993, 12, 2}, {1993, 12, 3}}), hide,
      {.on_call =
           [&](std::size_t node, std::uint64_t, const CallRecord& call) {
             const std::lock_guard<std::mutex> lock(mutex);
             calls.push_back(std::to_string(node) + " " + call.name + std::to_string(call.day));
           },
       .on_malformed =
           [&](std::size_t node, const MalformedRecord& record) {
             const std::lock_guard<std::mutex> lock(mutex);
             malformed.push_back(std::to_string(node) + " line " + std::to_string(record.line) +
                                 ": " + record.cause);
           },
       .on_log_end = {},
       .on_restart = [](std::size_t) {}});
  ThrowFirstNodeError(logs);
  std::sort(calls.begin(), calls.end());
  std::sort(malformed.begin(), malformed.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"0 CALLER 0 1", "1 CALLER 1 1", "2 CALLER 2 1",
                                             "3 CALLER 3 1", "4 CALLER 4 1", "5 CALLER 5 1"}));
  const std::string cause = " line 8: the header has no \"[\" after the caller's name";
  EXPECT_EQ(malformed, (std::vector<std::string>{"1" + cause, "3" + cause, "5" + cause}));
  for (const NodeLog& log : logs) {
    EXPECT_TRUE(log.scanned && log.calls == 1) << log.path;
  }
}

// Handed-on calls cannot be taken back: a log whose scan finds no
// descriptor or memory left while its first call is handed on is read
// again, and each call comes once; one that finds none after a call is not
// read again (its calls would come twice) but fails.
TEST(NodeScanTest, ALogIsReadAgainOnlyWhenItHasHandedOnNoCall) {
  testing::TempDir dir;
  const std::vector<std::string> paths = Board(dir, 4, [](std::size_t i) {
    return std::string(40, '-') + "\r\n13:00 CALLER " + std::to_string(i) +
           " LATER [1] x TOWN at 2400 bps on 12/03/93\r\n" +
           "13:05 Signed off NORMALLY. Time Logged: 5 with 1 left\r\n";
  });
  HideList hide(dir.path());
  const system::FixedClock clock({1993, 12, 3});
  // No descriptor left, or no memory for a buffer: either is had once the
  // other scans have ended.
  const struct {
    const char* what;
    std::function<void()> fail;
  } kFailures[] = {
      {"no descriptor left",
       [] { throw files::NoDescriptorLeft(ErrorKind::kCannotAccess, "no descriptor left"); }},
      {"no memory", [] { throw std::bad_alloc(); }},
  };
  for (const auto& failure : kFailures) {
    for (const std::uint64_t failing_call : {0, 1}) {
      SCOPED_TRACE(std::string(failure.what) + " at call " + std::to_string(failing_call));
      std::mutex mutex;
      std::vector<std::string> seen;
      bool failed = false;
      const auto note = [&](const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(what);
      };
      const NodeScanHandlers handlers{
          .on_call =
              [&](std::size_t node, std::uint64_t number, const CallRecord&) {
                if (node == 2 && number == failing_call && !std::exchange(failed, true)) {
                  failure.fail();
                }
                note("call " + std::to_string(node) + "/" + std::to_string(number));
              },
          .on_malformed = {},
          .on_log_end = [&](std::size_t node) { note("end " + std::to_string(node)); },
          .on_restart = [&](std::size_t node) { note("restart " + std::to_string(node)); }};
      const std::vector<NodeLog> logs = ScanNodeLogs(paths, ScanDays::Today(clock), hide, handlers);
      std::sort(seen.begin(), seen.end());
      if (failing_call == 0) {
        EXPECT_EQ(seen,
                  (std::vector<std::string>{"call 0/0", "call 0/1", "call 1/0", "call 1/1",
                                            "call 2/0", "call 2/1", "call 3/0", "call 3/1", "end 0",
                                            "end 1", "end 2", "end 3", "restart 2"}));
        ThrowFirstNodeError(logs);
      } else {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "call 2/0"), 1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "restart 2"), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "end 2"), 0);
        std::string thrown;
        try {
          ThrowFirstNodeError(logs);
        } catch (const files::NoDescriptorLeft&) {
          thrown = "no descriptor left";
        } catch (const std::bad_alloc&) {
          thrown = "no memory";
        }
        EXPECT_EQ(thrown, failure.what);
      }
    }
  }
}

// A log found as a regular file that is a FIFO by the time it is opened
// fails at once: waiting for a writer would hold the run, and a Ctrl-C may
// reach another thread than the one waiting.
TEST(NodeScanTest, ALogThatIsNoLongerARegularFileFailsWithoutWaiting) {
  testing::TempDir dir;
  std::vector<std::string> paths = Board(dir, 2, [](std::size_t) { return std::string(); });
  const std::string fifo = dir / "ACTIVITY.002";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);
  HideList hide(dir.path());
  const std::vector<NodeLog> logs = ScanNodeLogs(paths, system::FixedClock({1993, 12, 3}), hide);
  EXPECT_TRUE(logs[0].scanned && logs[1].scanned);
  try {
    ThrowFirstNodeError(logs);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kCannotAccess);
    EXPECT_EQ(std::string(error.what()),
              "cannot open activity log \"" + fifo + "\": it is a FIFO, not a regular file");
  }
}

// A log that the pattern matched and that is gone by the time it is
// opened (rotated away, say) is left out with its reason, not an error.
TEST(NodeScanTest, ALogGoneSinceItWasMatchedIsLeftOut) {
  testing::TempDir dir;
  std::vector<std::string> paths = Board(dir, 2, [](std::size_t) { return std::string(); });
  paths.insert(paths.begin() + 1, dir / "ACTIVITY.GONE");
  HideList hide(dir.path());
  const std::vector<NodeLog> logs = ScanNodeLogs(paths, system::FixedClock({1993, 12, 3}), hide);
  EXPECT_NO_THROW(ThrowFirstNodeError(logs));
  EXPECT_EQ(logs[1].left_out, "it is gone since the pattern matched it");
  EXPECT_FALSE(logs[1].error);
  EXPECT_TRUE(logs[0].scanned && logs[2].scanned);
  EXPECT_EQ(logs[0].calls + logs[2].calls, 2);
}

// A clock that notes which threads ask it.
class WatchedClock : public system::Clock {
 public:
  system::Date Today() const override {
    const std::lock_guard<std::mutex> lock(mutex_);
    askers_.insert(std::this_thread::get_id());
    return {1993, 12, 3};
  }
  std::size_t askers() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return askers_.size();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::set<std::thread::id> askers_;
};

// A process tied to processors scans with as many threads as it may run
// on, however many the machine has.
TEST(NodeScanTest, ThreadsFollowTheProcessorsTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 3) {
    GTEST_SKIP() << "needs three processors to tie the scan to two";
  }
  testing::TempDir dir;
  // Logs long enough that every thread there is takes some of them.
  const std::string old_days = [] {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
      text += std::string(40, '-') + "\r\n09:00 OLD CALLER [1] x TOWN at 2400 bps on 12/01/93\r\n";
    }
    return text;
  }();
  const std::vector<std::string> paths = Board(dir, 12, [&](std::size_t) { return old_days; });
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  EXPECT_EQ(NodeScanThreads(paths.size()), 2u);
  HideList hide(dir.path());
  const WatchedClock clock;
  const std::vector<NodeLog> logs = ScanNodeLogs(paths, clock, hide);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  for (const NodeLog& log : logs) {
    EXPECT_TRUE(log.scanned) << log.path;
  }
  EXPECT_LE(clock.askers(), 2u);
  EXPECT_EQ(NodeScanThreads(3), 3u);
  EXPECT_EQ(NodeScanThreads(1), 1u);
}

}  // namespace
}  // namespace vh::board
