// vespholo --check's lines about a board's calls and its bulletin's
// directory, where a fault would tell the sysop the wrong reason for a
// bulletin that does not change: the newest call across every node log,
// a call still on line, and whether the user the runs run as may write the
// bulletin (as that user, whose rights the kernel decides).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/as_nobody.h"
#include "support/sample_log.h"
#include "support/target_program.h"
#include "support/text_search.h"

namespace vh::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The report's line that starts with `start`, or "" when there is none.
std::string LineStarting(const std::string& report, const std::string& start) {
  const std::vector<std::string> lines = LinesOf(report);
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return line.starts_with(start); });
  return found == lines.end() ? "" : *found;
}

// A call that signed off at 10:05 on `date`.
std::string FinishedCall(const std::string& name, const std::string& date) {
  return CallRecordText("10:00", name, "TOWN, ST", "2400", date, "", "10:05", "5");
}

// A call of `date` whose caller is still on line: its header and an
// upload, and no sign-off yet.
std::string CallOnLine(const std::string& name, const std::string& date) {
  return "----------------------------------------\r\n11:00 " + name +
         " [3] x TOWN, ST at 2400 bps on " + date + "\r\n11:01 UPLOADED A.ZIP\r\n";
}

// The newest of the logs' last records decides: in whichever node log it
// stands, before or after the others, and whichever way the others lie.
TEST(CheckReportTest, TheNewestCallIsTheNewestOfEveryNodeLog) {
  const std::string kWhy =
      " (is the BBS writing these logs? do its clock and TZ agree with "
      "this machine's?)";
  const struct {
    const char* name;
    std::vector<int> days_ago;  // of each node log's one call, in the logs' order
    std::string newest;         // the "newest call: " line, or "" for none
  } kCases[] = {
      {"the newest in the middle",
       {5, 2, 9},
       "newest call: " + DaysAgoText(2) + ", 2 days ago" + kWhy},
      {"the newest first", {2, 5, 9}, "newest call: " + DaysAgoText(2) + ", 2 days ago" + kWhy},
      {"the newest last", {9, 5, 2}, "newest call: " + DaysAgoText(2) + ", 2 days ago" + kWhy},
      {"two logs tied", {3, 3}, "newest call: " + DaysAgoText(3) + ", 3 days ago" + kWhy},
      {"one day is a day", {4, 1}, "newest call: " + DaysAgoText(1) + ", 1 day ago" + kWhy},
      {"one node log", {1}, "newest call: " + DaysAgoText(1) + ", 1 day ago" + kWhy},
      {"one log of today", {4, 0, 6}, ""},
      {"a log dated after today",
       {3, -2},
       "newest call: " + DaysAgoText(-2) +
           ", 2 days after today (do the BBS's clock and TZ agree with this machine's?)"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "wc").c_str(), 0755), 0);
    for (std::size_t node = 0; node < c.days_ago.size(); ++node) {
      dir.Write("wc/activity.00" + std::to_string(node + 1),
                FinishedCall("CALLER " + std::to_string(node + 1), DaysAgoText(c.days_ago[node])));
    }
    dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "wc/activity.00?", "Gullmere"));
    dir.Write("noshow.lst", "");
    const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
    EXPECT_EQ(check.status, 0) << c.name << "\n" << check.out;
    EXPECT_EQ(LineStarting(check.out, "newest call: "), c.newest) << c.name << "\n" << check.out;
    // As many node logs as the pattern line promises, each on a line.
    const std::size_t logs = c.days_ago.size();
    EXPECT_EQ(LineStarting(check.out, "activity log: "),
              "activity log: a pattern of node logs that matches " + std::to_string(logs) +
                  (logs == 1 ? " file" : " files") +
                  ", each scanned on its own, the rows merged by log-on time")
        << c.name;
    const std::vector<std::string> lines = LinesOf(check.out);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("node log "); }),
              static_cast<long>(logs))
        << c.name << "\n"
        << check.out;
  }
}

// A caller still on line is why a day shows no calls yet; once a call of
// today is done, the note goes.
TEST(CheckReportTest, ACallStillOnLineIsNamedWhenItIsTheDaysOnlyCall) {
  const std::string kCounted = "calls of today: ";
  const struct {
    const char* name;
    std::vector<std::string> logs;  // one log, or node logs matched by a pattern
    std::string calls;              // the "calls of today: " line
  } kCases[] = {
      {"the day's one caller on line",
       {CallOnLine("ANN CALLER", TodayText())},
       "calls of today: 0, 0 of them hidden by the hide list; a call of today is still on line"},
      {"on line in the second node log",
       {FinishedCall("BOB CALLER", DaysAgoText(1)), CallOnLine("ANN CALLER", TodayText())},
       "calls of today: 0, 0 of them hidden by the hide list; a call of today is still on line"},
      {"a call of today done, another on line",
       {FinishedCall("BOB CALLER", TodayText()) + CallOnLine("ANN CALLER", TodayText())},
       "calls of today: 1, 0 of them hidden by the hide list"},
      {"yesterday's caller never signed off",
       {CallOnLine("ANN CALLER", DaysAgoText(1))},
       "calls of today: 0, 0 of them hidden by the hide list"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "wc").c_str(), 0755), 0);
    for (std::size_t node = 0; node < c.logs.size(); ++node) {
      dir.Write("wc/activity.00" + std::to_string(node + 1), c.logs[node]);
    }
    const std::string log = c.logs.size() == 1 ? "wc/activity.001" : "wc/activity.00?";
    dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", log, "Gullmere"));
    dir.Write("noshow.lst", "");
    const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
    EXPECT_EQ(check.status, 0) << c.name << "\n" << check.out;
    EXPECT_EQ(LineStarting(check.out, kCounted), c.calls) << c.name << "\n" << check.out;
  }
}

// Runs vespholo as the user nobody (group nogroup, no other group), or as
// this user when the test is not root.
BinaryResult RunAsRunUser(const std::vector<std::string>& args, const std::string& dir) {
  if (geteuid() != 0) {
    return RunVespholo(args, dir);
  }
  std::vector<std::string> command = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  const std::vector<std::string> program = ProgramWords(VespholoBinary());
  command.insert(command.end(), program.begin(), program.end());
  command.insert(command.end(), args.begin(), args.end());
  return RunBinary("/usr/bin/setpriv", command, dir);
}

// Whether the user of the runs may write in the bulletin's directory, as
// the kernel decides it: the owner's bits for the owner alone, the group's
// for its members, the others' for the rest. The check says it, and a run
// as that user then does what the check said.
TEST(CheckReportTest, WhoMayWriteTheBulletinIsToldAsTheRunsUserMeetsIt) {
  const bool root = geteuid() == 0;
  const uid_t self = geteuid();
  const gid_t self_group = getegid();
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
    bool writable;  // by the user the runs run as
    bool needs_root;
  } kCases[] = {
      {"the user's own directory", 0755, root ? kNobody : self, root ? 0 : self_group, true, false},
      {"the user's own directory, read-only", 0555, root ? kNobody : self, root ? 0 : self_group,
       false, false},
      {"another user's directory", 0755, 0, 0, false, true},
      {"writable by its group, the user's", 0775, 0, kNogroup, true, true},
      {"writable by its group, not the user's", 0775, 0, 0, false, true},
      {"writable by every other user", 0757, 0, 0, true, true},
      {"the owner's bits are the owner's alone", 0577, kNobody, 0, false, true},
  };
  for (const auto& c : kCases) {
    if (c.needs_root && !root) {
      continue;  // only root can give a directory to another user
    }
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    if (const std::string why = WhyNotAsNobody(dir.path()); root && !why.empty()) {
      GTEST_SKIP() << why;
    }
    ASSERT_EQ(mkdir((dir / "disp").c_str(), 0700), 0);
    ASSERT_EQ(chown((dir / "disp").c_str(), c.owner, c.group), 0) << c.name;
    ASSERT_EQ(chmod((dir / "disp").c_str(), c.mode), 0) << c.name;
    dir.Write("ACTIVITY.001", FinishedCall("ANN CALLER", TodayText()));
    dir.Write("vespholo.cfg", PaddedConfig("disp/HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir.Write("noshow.lst", "");
    const std::string where = std::filesystem::canonical(dir.path()).string() + "/disp";

    const BinaryResult check = RunAsRunUser({"--check", "vespholo.cfg"}, dir.path());
    EXPECT_EQ(check.status, c.writable ? 0 : 1) << c.name << "\n" << check.out;
    EXPECT_EQ(LineStarting(check.out, "bulletin directory: "),
              "bulletin directory: " + where +
                  (c.writable ? " exists and this user may write in it"
                              : " exists, but this user may not write in it: Permission denied"))
        << c.name;
    EXPECT_EQ(LineStarting(check.out, "result: "),
              c.writable ? "result: a run would write the bulletin with 1 call"
                         : "result: a run would fail: cannot write bulletin \"disp/HELLO1.BBS\": "
                           "Permission denied")
        << c.name;

    const BinaryResult run = RunAsRunUser({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(run.status, check.status) << c.name << ": " << run.err;
    EXPECT_EQ(Exists(where + "/HELLO1.BBS"), c.writable) << c.name;
  }
}

}  // namespace
}  // namespace vh::testing
