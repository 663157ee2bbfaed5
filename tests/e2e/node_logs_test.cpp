// The built program on a multi-node board: a log path that is a pattern
// naming every node's log.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

const std::string kSep = "----------------------------------------\r\n";

std::string Call(const std::string& on_time, const std::string& name, const std::string& minutes) {
  return CallRecordText(on_time, name, "NODE TOWN", "2400", TodayText(),
                        on_time + " New user added: " + name + "\r\n", on_time, minutes);
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// A board of three nodes in dir, with an empty hide list and a
// configuration whose log path is `log_path`.
void WriteBoard(const TempDir& dir, const std::string& log_path) {
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", log_path, "Gullmere"));
  dir.Write("noshow.lst", "");
  dir.Write("ACTIVITY.001", Call("10:00", "NODE1 FIRST", "5") + Call("10:05", "NODE1 LATER", "7"));
  dir.Write("ACTIVITY.002", CallRecordText("23:10", "OLD CALLER", "YESTERVILLE", "2400",
                                           DaysAgoText(1), "", "23:20", "10") +
                                Call("09:00", "NODE2 EARLY", "3") +
                                Call("10:00", "NODE2 TIED", "4"));
  // A node whose log had its line ends converted to LF, and whose calls
  // are not in time order (a clock set back).
  dir.Write("ACTIVITY.003",
            WithoutCr(Call("10:00", "NODE3 TIED", "6") + Call("08:00", "NODE3 EARLIEST", "2")));
}

// The bulletin a run on the one log `log` makes.
std::string OneLogBulletin(const std::string& log) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ONE.LOG", "Gullmere"));
  dir.Write("noshow.lst", "");
  dir.Write("ONE.LOG", log);
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  return ReadFile(dir / "HELLO1.BBS");
}

// Rows by log-on time compared as bytes; equal times in the logs' name
// order, then in a log's own order; totals over all. The same bulletin as
// one log holding the calls in that order.
TEST(NodeLogsTest, RowsOfAllNodesInLogOnTimeOrderTiesInNameOrder) {
  TempDir dir;
  WriteBoard(dir, dir / "ACTIVITY.0??");
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string expected =
      OneLogBulletin(Call("08:00", "NODE3 EARLIEST", "2") + Call("09:00", "NODE2 EARLY", "3") +
                     Call("10:00", "NODE1 FIRST", "5") + Call("10:00", "NODE2 TIED", "4") +
                     Call("10:00", "NODE3 TIED", "6") + Call("10:05", "NODE1 LATER", "7"));
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), expected);
  EXPECT_NE(expected.find("Calls:  6 "), std::string::npos);
}

// Every regular file matched is a log, after links; a directory, a FIFO
// and a dangling link among the matches are left out.
TEST(NodeLogsTest, OnlyRegularFilesAmongTheMatchesAreLogs) {
  TempDir dir;
  WriteBoard(dir, dir / "ACTIVITY.*");
  ASSERT_EQ(mkdir((dir / "ACTIVITY.DIR").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "ACTIVITY.FIFO").c_str(), 0644), 0);
  ASSERT_EQ(symlink("ACTIVITY.001", (dir / "ACTIVITY.LNK").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "ACTIVITY.BAD").c_str()), 0);
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bulletin = ReadFile(dir / "HELLO1.BBS");
  // ACTIVITY.LNK is node 1's log once more, after ACTIVITY.003 by name.
  EXPECT_NE(bulletin.find("Calls:  8 "), std::string::npos) << bulletin;
}

TEST(NodeLogsTest, APatternMatchingNothingIsTheErrorOfAMissingLog) {
  TempDir dir;
  WriteBoard(dir, dir / "LOGS/ACTIVITY.*");
  dir.Write("HELLO1.BBS", "yesterday's bulletin");
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vespholo: cannot open activity log \"" + dir.path() +
                            "/LOGS/ACTIVITY.*\": No such file or directory\n");
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), "yesterday's bulletin");
}

// A malformed record of today in one node's log fails the run before
// anything is written; of several, the first log by name is reported, and
// the line names the log.
TEST(NodeLogsTest, AMalformedRecordInAnyNodeLeavesTheOldBulletin) {
  TempDir dir;
  WriteBoard(dir, dir / "ACTIVITY.0??");
  dir.Write("HELLO1.BBS", "yesterday's bulletin");
  const std::string bad = kSep + "11:00 NO BRACKET x TOWN at 2400 bps on " + TodayText() + "\r\n";
  dir.Write("ACTIVITY.003", ReadFile(dir / "ACTIVITY.003") + WithoutCr(bad));
  BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vespholo: activity log \"" + dir.path() +
                            "/ACTIVITY.003\" line 10: today's header has no \"[\" after the "
                            "caller's name\n");
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), "yesterday's bulletin");

  dir.Write("ACTIVITY.002", bad + ReadFile(dir / "ACTIVITY.002"));
  for (int run = 0; run < 5; ++run) {
    result = RunVespholo({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(result.err, "vespholo: activity log \"" + dir.path() +
                              "/ACTIVITY.002\" line 2: today's header has no \"[\" after the "
                              "caller's name\n");
  }
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), "yesterday's bulletin");
}

// The bulletin may be none of the node logs, nor a file the pattern
// would match once written.
TEST(NodeLogsTest, ABulletinPathThePatternMatchesIsRefused) {
  for (const std::string bulletin : {"ACTIVITY.002", "ACTIVITY.BBS"}) {
    TempDir dir;
    WriteBoard(dir, dir / "ACTIVITY.*");
    dir.Write("vespholo.cfg", PaddedConfig(dir / bulletin, dir / "ACTIVITY.*", "Gullmere"));
    const std::string node2 = ReadFile(dir / "ACTIVITY.002");
    const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(result.status, 1) << bulletin;
    EXPECT_NE(result.err.find("vespholo: the bulletin path \"" + dir / bulletin + "\" "),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "ACTIVITY.002"), node2);
    EXPECT_FALSE(Exists(dir / "ACTIVITY.BBS"));
    EXPECT_EQ(ListDir(dir.path()).size(), 5u) << bulletin;  // the three logs, cfg, noshow
  }
}

// Whatever way the bulletin's path spells the pattern's directory (a
// doubled slash, a detour through "..", a link to it, a relative path), a
// bulletin the pattern would match once written is refused: the next run
// would read it as a node's log.
TEST(NodeLogsTest, ABulletinInThePatternsDirectoryByAnotherNameIsRefused) {
  TempDir dir;
  const std::string p = dir / "p";
  ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((p + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(p.c_str(), (dir / "to_p").c_str()), 0);
  dir.Write("p/ACTIVITY.001", Call("10:00", "NODE1 FIRST", "5"));
  dir.Write("noshow.lst", "");
  const std::vector<std::string> kBulletins = {p + "//ACTIVITY.002", p + "/sub/../ACTIVITY.002",
                                               dir / "to_p/ACTIVITY.002", "p/./ACTIVITY.002"};
  const std::vector<std::string> kPatterns = {p + "/ACTIVITY.00?", "p/ACTIVITY.00?"};
  for (const std::string& bulletin : kBulletins) {
    for (const std::string& pattern : kPatterns) {
      dir.Write("vespholo.cfg", PaddedConfig(bulletin, pattern, "Gullmere"));
      const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
      EXPECT_EQ(result.status, 1) << bulletin << " " << pattern;
      EXPECT_EQ(result.err, "vespholo: the bulletin path \"" + bulletin +
                                "\" matches the activity log's pattern; give the bulletin a file "
                                "of its own\n")
          << pattern;
      EXPECT_EQ(ListDir(p), (std::vector<std::string>{"ACTIVITY.001", "sub"})) << bulletin;
    }
  }
  // Elsewhere, or named so that the pattern does not match, it is written.
  for (const std::string& bulletin : {p + "/sub/ACTIVITY.002", p + "/HELLO1.BBS"}) {
    dir.Write("vespholo.cfg", PaddedConfig(bulletin, p + "/ACTIVITY.00?", "Gullmere"));
    const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(result.status, 0) << bulletin << ": " << result.err;
    EXPECT_TRUE(Exists(bulletin));
  }
}

// A file whose very name holds a wildcard is the one log, not a pattern.
TEST(NodeLogsTest, AFileNamedWithABracketIsTheOneLog) {
  TempDir dir;
  WriteBoard(dir, dir / "ACTIVITY.00[1]");
  dir.Write("ACTIVITY.00[1]", Call("12:00", "BRACKET NAMED", "9"));
  BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string expected = OneLogBulletin(Call("12:00", "BRACKET NAMED", "9"));
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), expected);
  // Read as a name, it names no other file: a bulletin its pattern would
  // match is no log here.
  dir.Write("vespholo.cfg", PaddedConfig(dir / "ACTIVITY.001", dir / "ACTIVITY.00[1]", "Gullmere"));
  result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "ACTIVITY.001"), expected);
}

// A backslash in the pattern is a path character, as in any path.
TEST(NodeLogsTest, ABackslashInThePatternIsAPathCharacter) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "node\\1").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "node1").c_str(), 0755), 0);
  dir.Write("node\\1/ACTIVITY.001", Call("12:00", "BEHIND BACKSLASH", "9"));
  dir.Write("node1/ACTIVITY.001", Call("12:00", "WITHOUT BACKSLASH", "9"));
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "node\\1/ACTIVITY.*", "Gullmere"));
  dir.Write("noshow.lst", "");
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), OneLogBulletin(Call("12:00", "BEHIND BACKSLASH", "9")));
}

// A day on which no node has a row keeps the old bulletin; the check
// lists every node's log with its calls of today.
TEST(NodeLogsTest, CheckListsEveryNodeAndAQuietBoardKeepsTheOldBulletin) {
  TempDir dir;
  WriteBoard(dir, dir / "ACTIVITY.0??");
  dir.Write("noshow.lst", "node");
  dir.Write("HELLO1.BBS", "yesterday's bulletin");
  BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), "yesterday's bulletin");

  dir.Write("noshow.lst", "node2");
  result = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string size1 = std::to_string(ReadFile(dir / "ACTIVITY.001").size());
  const std::string size3 = std::to_string(ReadFile(dir / "ACTIVITY.003").size());
  const std::vector<std::string> expected = {
      "activity log path: \"" + dir.path() + "/ACTIVITY.0??\", a Linux path\n",
      "activity log: a pattern of node logs that matches 3 files, each scanned on its own, the "
      "rows merged by log-on time\n",
      "node log \"" + dir.path() + "/ACTIVITY.001\": found, " + size1 +
          " bytes, CR LF line ends, last record dated " + TodayText() +
          "; calls of today: 2, 0 of them hidden\n",
      "/ACTIVITY.002\": found, ",
      "; calls of today: 2, 2 of them hidden\n",
      "node log \"" + dir.path() + "/ACTIVITY.003\": found, " + size3 +
          " bytes, LF line ends (each read as CR LF), last record dated " + TodayText() +
          "; calls of today: 2, 0 of them hidden\n",
      "calls of today: 6, 2 of them hidden by the hide list\n",
      "result: a run would write the bulletin with 4 calls\n",
  };
  const auto expect_in_order = [&](const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
      const std::size_t found = result.out.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\nin\n" << result.out;
      at = found + line.size();
    }
  };
  expect_in_order(expected);

  // Without a hide list a run stops at the first call; the check still
  // counts every node's calls.
  std::filesystem::remove(dir / "noshow.lst");
  result = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 1) << result.out;
  expect_in_order({
      "/ACTIVITY.001\": found, ",
      "; calls of today: 2, not checked against the hide list\n",
      "/ACTIVITY.002\": found, ",
      "; calls of today: 2, not checked against the hide list\n",
      "calls of today: 6, not checked against the hide list (see the last line)\n",
      "result: a run would fail: cannot open hide list \"./noshow.lst\": ",
  });
}

// A node log that comes and goes (made and removed again and again) beside
// thirty that stay: whether a run finds it, opens it or finds it gone
// since the pattern matched it, every run and check ends well, and one
// that misses it says so in a line.
TEST(NodeLogsTest, ALogThatComesAndGoesIsReadOrLeftOutWithALine) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", dir / "ACTIVITY.*", "Gullmere"));
  dir.Write("noshow.lst", "");
  dir.Write("node.log", Call("10:00", "NODE CALLER", "5"));
  for (int n = 1; n <= 30; ++n) {
    const std::string name = "ACTIVITY." + std::to_string(100 + n).substr(1);
    ASSERT_EQ(link((dir / "node.log").c_str(), (dir / name).c_str()), 0);
  }
  const std::string flicker = dir / "ACTIVITY.31";
  std::atomic<bool> stop = false;
  std::thread comes_and_goes([&] {
    while (!stop) {
      (void)!link((dir / "node.log").c_str(), flicker.c_str());
      (void)!unlink(flicker.c_str());
    }
  });
  const std::string left_out = "vespholo: activity log \"" + flicker +
                               "\" is left out: it is gone since the pattern matched it\n";
  int missed = 0;
  for (int run = 0; run < 30; ++run) {
    const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(result.status, 0) << "run " << run << ": " << result.err;
    EXPECT_TRUE(result.err.empty() || result.err == left_out)
        << "run " << run << ": " << result.err;
    missed += result.err == left_out ? 1 : 0;
    const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
    EXPECT_EQ(check.status, 0) << "check " << run << ": " << check.out << check.err;
  }
  stop = true;
  comes_and_goes.join();
  std::cout << missed << " of 30 runs found the log gone once the pattern had matched it\n";
}

}  // namespace
}  // namespace vh::testing
