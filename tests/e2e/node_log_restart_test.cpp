// A node log whose scan finds no descriptor left is read again from its
// start once the other scans have ended. The programs are run with
// emfile_once preloaded, which makes the first open of one file fail with
// EMFILE: the log itself, or the hide list when the first call of today
// asks it. The bulletin and the statistics are those of a run that had
// every descriptor it wanted: no call twice, none lost, and the records a
// first attempt could not read counted once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

constexpr int kNodes = 6;

// A board of six node logs: for the statistics, a record of today that
// cannot be read, before any call asks the hide list; then a call of
// yesterday, and calls of today whose times tie across the logs and within
// each, one of them hidden.
void WriteBoard(const TempDir& dir, bool unreadable_record) {
  for (int node = 1; node <= kNodes; ++node) {
    std::string log;
    if (unreadable_record) {
      log += std::string(40, '-') + "\r\n11:00 NO BRACKET x TOWN at 2400 bps on " + TodayText() +
             "\r\n";
    }
    log += CallRecordText("09:00", "OLD CALLER", "YESTERVILLE", "2400", DaysAgoText(1), "", "09:30",
                          "5");
    for (int call = 0; call < 30; ++call) {
      const std::string on = "12:0" + std::to_string((call * 7 + node) % 4);
      const std::string name =
          call == 17 ? std::string("HIDDEN ONE")
                     : "NODE " + std::to_string(node) + " CALL " + std::to_string(call);
      log += CallRecordText(on, name, "TOWN", "2400", TodayText(), "", "12:30", "3");
    }
    dir.Write("ACTIVITY.00" + std::to_string(node), log);
  }
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.00?", "Gullmere"));
  dir.Write("noshow.lst", "HIDDEN\r\n");
}

// The environment that preloads emfile_once to fail the first open of
// `name`, noting it in `note`. AddressSanitizer is told that its run-time
// comes after another library.
std::map<std::string, std::string> FailingFirstOpenOf(const std::string& name,
                                                      const std::string& note) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
  return {{"LD_PRELOAD", EMFILE_ONCE_PATH},
          {"VESPHOLO_EMFILE_ONCE", name},
          {"VESPHOLO_EMFILE_NOTE", note},
          {"ASAN_OPTIONS", asan_options + "verify_asan_link_order=0"}};
}

// The first open of each that fails: the third log's own, and the hide
// list's when the first call of today asks it.
const char* const kFailingOpens[] = {"ACTIVITY.003", "noshow.lst"};

TEST(NodeLogRestartTest, TheBulletinOfALogReadAgainIsThatOfARunWithDescriptorsToSpare) {
  TempDir dir;
  WriteBoard(dir, false);
  const BinaryResult spare = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(spare.status, 0) << spare.err;
  const std::string expected = ReadFile(dir / "HELLO1.BBS");
  ASSERT_NE(expected.find("NODE 6 CALL 29"), std::string::npos);
  for (const char* name : kFailingOpens) {
    unlink((dir / "HELLO1.BBS").c_str());
    const std::string note = dir / "failed-once";
    const BinaryResult run =
        RunVespholo({"vespholo.cfg"}, dir.path(), FailingFirstOpenOf(name, note));
    EXPECT_TRUE(Exists(note)) << name << ": no open failed";
    unlink(note.c_str());
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_TRUE(ReadFile(dir / "HELLO1.BBS") == expected) << name << ": another bulletin";
  }
}

TEST(NodeLogRestartTest, TheStatisticsOfALogReadAgainCountEachRecordOnce) {
  TempDir dir;
  WriteBoard(dir, true);
  const std::vector<std::string> args = {"--days", "2",       "--json",      "calls.json",
                                         "--top",  "top.bbs", "vespholo.cfg"};
  const BinaryResult spare = RunBinary(VESPHOLO_STATS_BINARY_PATH, args, dir.path());
  ASSERT_EQ(spare.status, 0) << spare.err;
  EXPECT_EQ(spare.err,
            "vespholo-stats: 6 records could not be read; the first: ACTIVITY.001 line 2: the "
            "header has no \"[\" after the caller's name\n");
  const std::string calls = ReadFile(dir / "calls.json");
  const std::string top = ReadFile(dir / "top.bbs");
  ASSERT_EQ(std::count(calls.begin(), calls.end(), '\n'), kNodes * 30);  // 29 today, 1 yesterday
  for (const char* name : kFailingOpens) {
    unlink((dir / "calls.json").c_str());
    unlink((dir / "top.bbs").c_str());
    const std::string note = dir / "failed-once";
    const BinaryResult run =
        RunBinary(VESPHOLO_STATS_BINARY_PATH, args, dir.path(), FailingFirstOpenOf(name, note));
    EXPECT_TRUE(Exists(note)) << name << ": no open failed";
    unlink(note.c_str());
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, spare.err) << name;
    EXPECT_TRUE(ReadFile(dir / "calls.json") == calls) << name << ": other calls";
    EXPECT_TRUE(ReadFile(dir / "top.bbs") == top) << name << ": another top list";
  }
}

}  // namespace
}  // namespace vh::testing
