// A board of three node logs grows by appends cut at random bytes, mid-line
// too, with the bulletin and the statistics run after each, their state
// carried from run to run; mixed in are a log cut shorter, a log replaced
// by rename, an older record edited in place to carry today's date just
// before today's first record, the next day, a state file overwritten with
// garbage, and a state home that cannot be written. Every bulletin and
// every output of the statistics, with what the programs say and their
// status, must be those of runs from scratch with an empty state home.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/target_program.h"
#include "support/temp_dir.h"

namespace vh::testing {
namespace {

const std::vector<std::string> kOutputs = {"HELLO1.BBS", "calls.json", "daily.bbs", "hours.bbs",
                                           "top.bbs"};

// The board reads its three node logs through a pattern, or the first alone.
class ReplayTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The logs as they will have grown by the end; each starts with what
    // it holds a few calls before today's first.
    const std::string makelog = ProgramCommand(VESPHOLO_MAKELOG);
    ASSERT_EQ(std::system((makelog + " --nodes 3 " + future_.path() +
                           " --size 120K --days 9 --seed 3 --today 01/03/27")
                              .c_str()),
              0);
    for (int node = 1; node <= 3; ++node) {
      const std::string name = Name(node);
      future_logs_[name] = ReadFile(future_ / name);
      const std::size_t today = future_logs_[name].find(" on 01/03/27\r\n");
      ASSERT_NE(today, std::string::npos);
      grown_[name] = today - std::min<std::size_t>(today, 4000);
      board_.Write(name, future_logs_[name].substr(0, grown_[name]));
    }
    board_.Write("noshow.lst", "SYSOP\r\n");
    board_.Write(
        "vespholo.cfg",
        PaddedConfig(board_ / "HELLO1.BBS", board_ / (GetParam() ? "ACTIVITY.00?" : "ACTIVITY.001"),
                     "Replay BBS"));
    ::mkdir((carried_.path() + "/home").c_str(), 0700);
  }

  static std::string Name(int node) { return "ACTIVITY.00" + std::to_string(node); }

  // What one round of runs gives: each program's status and what it said,
  // and every output's bytes (or that there is none).
  std::string Round(const std::string& state_home) {
    std::map<std::string, std::string> env = ClockAt(clock_);
    env["XDG_STATE_HOME"] = state_home;
    for (const std::string& output : kOutputs) {
      std::remove((board_ / output).c_str());
    }
    const BinaryResult bulletin = RunVespholo({"vespholo.cfg"}, board_.path(), env);
    const BinaryResult stats =
        RunBinary(VESPHOLO_STATS_BINARY_PATH,
                  {"--days", "7", "--json", "calls.json", "--daily", "daily.bbs", "--hours",
                   "hours.bbs", "--top", "top.bbs", "vespholo.cfg"},
                  board_.path(), env);
    std::string round = "bulletin " + std::to_string(bulletin.status) + ": " + bulletin.err +
                        "\nstatistics " + std::to_string(stats.status) + ": " + stats.err + "\n";
    for (const std::string& output : kOutputs) {
      round +=
          output + (Exists(board_ / output) ? ":\n" + ReadFile(board_ / output) : " none") + "\n";
    }
    return round;
  }

  // The carried round against one from scratch.
  void ExpectSameAsFromScratch(const std::string& what) {
    const std::string carried = Round(carried_home_);
    TempDir scratch;
    ASSERT_EQ(carried, Round(scratch.path())) << what;
  }

  // Where the next run of the bulletin starts reading a node log, as
  // --check tells it with the carried state.
  std::string NextStart(int node) {
    std::map<std::string, std::string> env = ClockAt(clock_);
    env["XDG_STATE_HOME"] = carried_home_;
    const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, board_.path(), env);
    const std::string about = "state: the next run reads " + Name(node);
    const std::size_t at = check.out.find(about);
    return at == std::string::npos ? check.out
                                   : check.out.substr(at, check.out.find('\n', at) - at);
  }

  void Append(const std::string& name, const std::string& bytes) const {
    std::FILE* file = std::fopen((board_ / name).c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  TempDir future_;
  TempDir board_;
  TempDir carried_;
  std::string carried_home_ = carried_.path() + "/home";
  std::map<std::string, std::string> future_logs_;
  std::map<std::string, std::size_t> grown_;
  std::string clock_ = "2027-01-03 20:00:00";
};

TEST_P(ReplayTest, CarriedStateGivesWhatRunsFromScratchGive) {
  std::mt19937 random(20270103);
  int resumed = 0;
  constexpr int kSteps = 48;
  for (int step = 0; step < kSteps; ++step) {
    const int node = 1 + step % 3;
    const std::string name = Name(node);
    std::string what = "step " + std::to_string(step) + ": ";
    switch (step) {
      case 8: {  // cut shorter
        const std::string log = ReadFile(board_ / name);
        grown_[name] = log.size() - std::min<std::size_t>(log.size() / 4, 3000);
        board_.Write(name, log.substr(0, grown_[name]));
        what += name + " cut shorter";
        break;
      }
      case 14: {  // replaced by rename, with more in it
        grown_[name] = std::min(future_logs_[name].size(), grown_[name] + 500);
        board_.Write("NEW", future_logs_[name].substr(0, grown_[name]));
        std::rename((board_ / "NEW").c_str(), (board_ / name).c_str());
        what += name + " replaced by rename";
        break;
      }
      case 20: {  // the record before today's first made one of today
        std::string log = ReadFile(board_ / "ACTIVITY.001");
        const std::size_t today = log.find(" on 01/03/27\r\n");
        ASSERT_NE(today, std::string::npos) << "no call of today yet";
        const std::size_t before = log.rfind(" on ", today - 1);
        ASSERT_NE(log.substr(before + 4, 8), "01/03/27");
        log.replace(before + 4, 8, "01/03/27");
        board_.Write("ACTIVITY.001", log);
        what += "an older record of ACTIVITY.001 edited to carry today's date";
        break;
      }
      case 26:  // a state file of garbage
        ASSERT_EQ(ListDir(carried_home_ + "/vespholo").size(), GetParam() ? 3U : 1U);
        for (const std::string& file : ListDir(carried_home_ + "/vespholo")) {
          std::ofstream(carried_home_ + "/vespholo/" + file, std::ios::binary) << "garbage";
        }
        what += "a state file overwritten with garbage";
        break;
      case 30:  // a state home that cannot be written, for a few rounds
        carried_home_ = board_ / "noshow.lst/state";
        what += "a state home that cannot be written";
        break;
      case 34:
        carried_home_ = carried_.path() + "/home";
        what += "the state home back";
        break;
      case 40:  // the next day: its calls come after the old day's
        clock_ = "2027-01-04 09:00:00";
        for (int n = 1; n <= 3; ++n) {
          Append(Name(n), CallRecordText("08:1" + std::to_string(n), "EARLY " + std::to_string(n),
                                         "TOWN", "2400", "01/04/27", "", "08:20", "9"));
        }
        what += "the next day";
        break;
      default: {  // an append cut at a random byte
        const std::size_t more = 1 + random() % 2500;
        const std::size_t from = grown_[name];
        grown_[name] = std::min(future_logs_[name].size(), from + more);
        Append(name, future_logs_[name].substr(from, grown_[name] - from));
        what += std::to_string(grown_[name] - from) + " bytes appended to " + name;
      }
    }
    ExpectSameAsFromScratch(what);
    if (NextStart(GetParam() ? node : 1).find(" from byte ") != std::string::npos) {
      ++resumed;
    }
  }
  // The carried runs did start where the days began, most of the time.
  EXPECT_GT(resumed, kSteps / 2);
}

INSTANTIATE_TEST_SUITE_P(NodeLogsAndOneLog, ReplayTest, ::testing::Bool());

}  // namespace
}  // namespace vh::testing
