// The built programs on a board of eight node logs that hold, together,
// nearly half a million calls of the last three days: the calls wait for
// their order in a spool that keeps memory under 16 MB, and the bulletin
// and the statistics are byte for byte what one log holding the calls in
// their merged order gives. A temporary file that cannot be made or
// written ends the run with one line; a file system without unnamed
// temporary files changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

constexpr int kNodes = 8;
// Each node's calls of each day: today's alone would take 100 MB in memory
// if a run kept them all.
constexpr int kCallsPerDay[] = {10000, 10000, 40000};  // two days ago, yesterday, today
constexpr long kMemoryLimitKb = long{16} * 1024;

// One call of the board, and where it stands in the merge.
struct BoardCall {
  int day = 0;  // 0 for two days ago, 2 for today
  std::string on;
  int node = 0;
  std::string location;  // names the call: "TOWN node-index"
  bool hidden = false;
  std::string text;
};

// The board, written once for every test: ACTIVITY.001 to ACTIVITY.008 and
// MERGED.LOG, which holds the same calls in the order the merge must give
// (by day, by the log-on time's bytes, then node, then the node's own
// order).
class BusyBoardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    calls_ = new std::vector<BoardCall>(MakeCalls());
    std::vector<std::string> logs(kNodes);
    for (const BoardCall& call : *calls_) {
      logs[static_cast<std::size_t>(call.node - 1)] += call.text;
    }
    for (int node = 1; node <= kNodes; ++node) {
      dir_->Write("ACTIVITY.00" + std::to_string(node), logs[static_cast<std::size_t>(node - 1)]);
    }
    std::stable_sort(calls_->begin(), calls_->end(), [](const BoardCall& a, const BoardCall& b) {
      return a.day != b.day ? a.day < b.day : a.on < b.on;
    });
    std::string merged;
    for (const BoardCall& call : *calls_) {
      merged += call.text;
    }
    dir_->Write("MERGED.LOG", merged);
    dir_->Write("nodes.cfg", PaddedConfig("NODES.BBS", "ACTIVITY.00?", "Gullmere"));
    dir_->Write("merged.cfg", PaddedConfig("MERGED.BBS", "MERGED.LOG", "Gullmere"));
    dir_->Write("noshow.lst", "SYSOP\r\n");
  }
  static void TearDownTestSuite() {
    delete calls_;
    delete dir_;
  }

  // Each node's calls in its log's order: times drawn from one busy hour,
  // so that most share their minute with calls of every node and of their
  // own; now and then the sysop, who is hidden.
  static std::vector<BoardCall> MakeCalls() {
    std::vector<BoardCall> calls;
    unsigned seed = 18;
    const auto draw = [&seed](unsigned below) {
      seed = seed * 1103515245 + 12345;
      return (seed >> 8) % below;
    };
    for (int node = 1; node <= kNodes; ++node) {
      int index = 0;
      for (int day = 0; day < 3; ++day) {
        const std::string date = DaysAgoText(2 - day);
        for (int i = 0; i < kCallsPerDay[day]; ++i, ++index) {
          BoardCall call{.day = day,
                         .on = "10:" + std::to_string(10 + draw(50)),
                         .node = node,
                         .location = "TOWN " + std::to_string(node) + "-" + std::to_string(index),
                         .hidden = draw(50) == 0,
                         .text = {}};
          const std::string name =
              call.hidden ? std::string("SYSOP") : "CALLER " + std::to_string(draw(300));
          call.text = CallRecordText(call.on, name, call.location, "2400", date,
                                     call.on + " UPLOADED A.ZIP\r\n", "11:00", "5");
          calls.push_back(std::move(call));
        }
      }
    }
    return calls;
  }

  // The calls a run shows, in the merge's order, from `first_day` on.
  static std::vector<const BoardCall*> Shown(int first_day) {
    std::vector<const BoardCall*> shown;
    for (const BoardCall& call : *calls_) {
      if (call.day >= first_day && !call.hidden) {
        shown.push_back(&call);
      }
    }
    return shown;
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::vector<BoardCall>* calls_ = nullptr;
};

// Where two files' bytes part, or "" when they are the same.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) {
    return "";
  }
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const std::size_t offset = static_cast<std::size_t>(at.first - got.begin());
  return "they part at byte " + std::to_string(offset) + " of " + std::to_string(got.size()) +
         " and " + std::to_string(expected.size()) + ": \"" + got.substr(offset, 60) +
         "\", not \"" + expected.substr(offset, 60) + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

void ReportPeak(const char* what, const BinaryResult& result) {
  std::cout << "peak memory of " << what << ": " << static_cast<double>(result.peak_rss_kb) / 1024
            << " MB\n";
}

TEST_F(BusyBoardTest, TheBulletinIsTheMergeOfEveryNodeInBoundedMemory) {
  const TempDir tmp;
  const BinaryResult nodes =
      RunMeasuringPeak(VespholoBinary(), {"nodes.cfg"}, dir_->path(), {{"TMPDIR", tmp.path()}});
  ASSERT_EQ(nodes.status, 0) << nodes.err;
  ReportPeak("a run on 8 node logs with 320,000 calls of today", nodes);
  if (PeakIsTheProgramsOwn()) {
    EXPECT_LT(nodes.peak_rss_kb, kMemoryLimitKb);
  }
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
  const std::string bulletin = ReadFile(*dir_ / "NODES.BBS");
  // Again, from where the first run found today began in each log.
  const BinaryResult again = RunVespholo({"nodes.cfg"}, dir_->path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(FirstDifference(ReadFile(*dir_ / "NODES.BBS"), bulletin), "");
  const BinaryResult merged = RunVespholo({"merged.cfg"}, dir_->path());
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(FirstDifference(bulletin, ReadFile(*dir_ / "MERGED.BBS")), "");
  // Each row shows its call's place, in the merge's order.
  const std::vector<const BoardCall*> shown = Shown(2);
  std::size_t at = 0;
  std::size_t in_order = 0;
  for (const BoardCall* call : shown) {
    at = bulletin.find(call->location + " ", at);
    if (at == std::string::npos) {
      break;
    }
    ++in_order;
  }
  EXPECT_EQ(in_order, shown.size());
}

TEST_F(BusyBoardTest, TheStatisticsAreThoseOfTheMergeInBoundedMemory) {
  const auto run = [&](const std::string& name) {
    return RunMeasuringPeak(
        VESPHOLO_STATS_BINARY_PATH,
        {"--days", "3", "--json", name + ".json", "--daily", name + "-daily.bbs", "--hours",
         name + "-hours.bbs", "--top", name + "-top.bbs", name + ".cfg"},
        dir_->path());
  };
  const BinaryResult nodes = run("nodes");
  ASSERT_EQ(nodes.status, 0) << nodes.err;
  ReportPeak("vespholo-stats on 8 node logs with 480,000 calls of 3 days", nodes);
  // 300 callers: 16 MB and what their tally needs.
  if (PeakIsTheProgramsOwn()) {
    EXPECT_LT(nodes.peak_rss_kb, kMemoryLimitKb + 300 / 4);
  }
  // Again, from where the first run found the window began in each log.
  std::map<std::string, std::string> first;
  for (const std::string page : {".json", "-daily.bbs", "-hours.bbs", "-top.bbs"}) {
    first[page] = ReadFile(*dir_ / ("nodes" + page));
  }
  ASSERT_EQ(run("nodes").status, 0);
  for (const auto& [page, bytes] : first) {
    EXPECT_EQ(FirstDifference(ReadFile(*dir_ / ("nodes" + page)), bytes), "") << page;
  }
  const BinaryResult merged = run("merged");
  ASSERT_EQ(merged.status, 0) << merged.err;
  if (PeakIsTheProgramsOwn()) {
    EXPECT_LT(merged.peak_rss_kb, kMemoryLimitKb + 300 / 4);
  }
  for (const std::string page : {"-daily.bbs", "-hours.bbs", "-top.bbs"}) {
    EXPECT_EQ(
        FirstDifference(ReadFile(*dir_ / ("nodes" + page)), ReadFile(*dir_ / ("merged" + page))),
        "")
        << page;
  }
  // Line for line the merged log's calls, each naming its own node's log.
  const std::vector<std::string> lines = Lines(ReadFile(*dir_ / "nodes.json"));
  const std::vector<std::string> merged_lines = Lines(ReadFile(*dir_ / "merged.json"));
  const std::vector<const BoardCall*> shown = Shown(0);
  ASSERT_EQ(lines.size(), shown.size());
  ASSERT_EQ(merged_lines.size(), shown.size());
  std::size_t same = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    std::string expected = merged_lines[k];
    const std::string merged_log = "\"log\":\"MERGED.LOG\"";
    expected.replace(expected.find(merged_log), merged_log.size(),
                     "\"log\":\"ACTIVITY.00" + std::to_string(shown[k]->node) + "\"");
    const bool placed = lines[k].find("\"" + shown[k]->location + "\"") != std::string::npos;
    if (lines[k] == expected && placed) {
      ++same;
    } else if (same == k) {
      ADD_FAILURE() << "line " << k << " is " << lines[k] << ", not " << expected;
    }
  }
  EXPECT_EQ(same, shown.size());
}

// The calls cannot wait on the disk: a missing directory, a file that may
// not grow. The run says so in one line and writes nothing; no call is
// quietly lost.
TEST_F(BusyBoardTest, ATemporaryFileThatCannotBeMadeOrWrittenEndsTheRun) {
  const TempDir out;
  const std::string missing = out / "missing";
  const struct {
    const char* what;
    std::string tmpdir;
    RunLimits limits;
    std::string cause;
  } kCases[] = {
      {"no such directory",
       missing,
       {},
       "cannot make temporary file in \"" + missing + "\": No such file or directory"},
      {"a file may not grow past 1 MB",
       out.path(),
       {.file_size = 1 << 20},
       "cannot write temporary file in \"" + out.path() + "\": File too large"},
  };
  dir_->Write("failing.cfg", PaddedConfig(out / "FAIL.BBS", "ACTIVITY.00?", "Gullmere"));
  for (const auto& c : kCases) {
    out.Write("FAIL.BBS", "the bulletin before");
    const BinaryResult run =
        RunVespholo({"failing.cfg"}, dir_->path(), {{"TMPDIR", c.tmpdir}}, c.limits);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, "vespholo: " + c.cause + "\n") << c.what;
    EXPECT_TRUE(ReadFile(out / "FAIL.BBS") == "the bulletin before") << c.what << ": replaced";
    const BinaryResult stats =
        RunBinary(VESPHOLO_STATS_BINARY_PATH, {"--json", out / "calls.json", "nodes.cfg"},
                  dir_->path(), {{"TMPDIR", c.tmpdir}}, c.limits);
    EXPECT_EQ(stats.status, 1) << c.what;
    EXPECT_EQ(stats.err, "vespholo-stats: " + c.cause + "\n") << c.what;
    EXPECT_EQ(ListDir(out.path()), std::vector<std::string>{"FAIL.BBS"}) << c.what;
  }
}

// Where the file system has no unnamed temporary files, the spool's file
// has a name for as long as it takes to open it, and none is left.
TEST_F(BusyBoardTest, WithoutUnnamedTemporaryFilesTheBulletinIsTheSame) {
  if (Emulated()) {
    GTEST_SKIP() << kNoSeccompUnderEmulation;
  }
  const TempDir tmp;
  const BinaryResult run = RunBinary(WITHOUT_TMPFILE_PATH, {VespholoBinary(), "nodes.cfg"},
                                     dir_->path(), {{"TMPDIR", tmp.path()}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
  const BinaryResult merged = RunVespholo({"merged.cfg"}, dir_->path());
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(FirstDifference(ReadFile(*dir_ / "NODES.BBS"), ReadFile(*dir_ / "MERGED.BBS")), "");
}

}  // namespace
}  // namespace vh::testing
