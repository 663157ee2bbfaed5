// The built program against failing disks and hostile files: every run
// ends with the status it should, says why on one line, and leaves the
// bulletin of the last good run byte for byte as it was, with no
// temporary file beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

// Puts one obstacle at a time in the way of a run that would otherwise succeed: a file-size limit,
// an unusable path, missing permissions or a damaged log. SetUp plants this text as the bulletin
// of an earlier run, and since it names no caller it cannot be mistaken for a new one. Where a run
// must not replace it, most tests end in ExpectNothingLost, which compares these bytes and the
// listing of the directory. Runs that should get through are judged by the callers' names in the
// new bulletin.
const std::string kOldBulletin = "@NOPAUSE@@CLS@\r\nthe bulletin of the last day with calls\r\n";

// The log from SetUp holds calls of today, so an unhindered run does replace HELLO1.BBS; only for
// that reason does an unchanged bulletin say anything about a failed run.
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "NOBODY AT ALL\r\n");
    dir_.Write("HELLO1.BBS", kOldBulletin);
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
  }
  BinaryResult Run(const std::vector<std::string>& args = {"vespholo.cfg"},
                   const RunLimits& limits = {}) {
    return RunVespholo(args, dir_.path(), {}, limits);
  }
  // The old bulletin is whole and nothing was left beside it.
  void ExpectNothingLost(const std::vector<std::string>& names = {"ACTIVITY.001", "HELLO1.BBS",
                                                                  "noshow.lst", "vespholo.cfg"}) {
    EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), kOldBulletin);
    // The listing is compared whole and in order, so a temporary file shows up as a name too many.
    // A test that adds an entry of its own must pass its own list, as the one with "adir" does.
    EXPECT_EQ(ListDir(dir_.path()), names);
  }
  // Root is not held back by permission bits, so the tests that rest on chmod would see their runs
  // succeed and are skipped.
  static bool Root() { return geteuid() == 0; }

  TempDir dir_;
};

TEST_F(FaultsTest, BulletinWriteFailingHalfWayKeepsTheOldBulletin) {
  // Past the file-size limit the write fails (the program ignores SIGXFSZ)
  // after the first blocks have gone to the temporary file.
  dir_.Write("ACTIVITY.001", CallsOfToday(3000));
  // The whole bulletin is more than 300000 bytes, as the second run shows, so a limit of 100000
  // bytes is reached before a third of it is out.
  const BinaryResult result = Run({"vespholo.cfg"}, RunLimits{100000});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vespholo: cannot write bulletin \"HELLO1.BBS\": File too large\n");
  // Has to come before the run without a limit, which replaces the old bulletin.
  ExpectNothingLost();
  // The same log without the limit gives the whole bulletin.
  const BinaryResult unlimited = Run();
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
  EXPECT_GT(ReadFile(dir_ / "HELLO1.BBS").size(), 300000u);
}

TEST_F(FaultsTest, BulletinPathThatCannotBeWrittenFailsBeforeAnyByte) {
  // The target is a directory, its parent does not exist, or its parent is the plain file
  // noshow.lst; the messages carry the system's texts for EISDIR, ENOENT and ENOTDIR.
  const struct {
    std::string bulletin;
    std::string stderr_line;
  } kCases[] = {
      {"HELLO1.BBS", "vespholo: cannot write bulletin \"HELLO1.BBS\": Is a directory\n"},
      {"missing/HELLO1.BBS",
       "vespholo: cannot write bulletin \"missing/HELLO1.BBS\": No such file or directory\n"},
      {"noshow.lst/HELLO1.BBS",
       "vespholo: cannot write bulletin \"noshow.lst/HELLO1.BBS\": Not a directory\n"},
  };
  // A directory where the bulletin should be, with a file in it.
  unlink((dir_ / "HELLO1.BBS").c_str());
  // This needs the unlink above, since mkdir fails while a file holds the name. From here on KEEP
  // takes the part of the old bulletin.
  mkdir((dir_ / "HELLO1.BBS").c_str(), 0755);
  dir_.Write("HELLO1.BBS/KEEP", kOldBulletin);
  for (const auto& c : kCases) {
    dir_.Write("vespholo.cfg", PaddedConfig(c.bulletin, "ACTIVITY.001", "Gullmere"));
    const BinaryResult result = Run();
    EXPECT_EQ(result.status, 1) << c.bulletin;
    EXPECT_EQ(result.err, c.stderr_line);
    EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS/KEEP"), kOldBulletin);
    // Looks inside the directory as well, where a run that took it for the place to write could
    // have left a file.
    EXPECT_EQ(ListDir(dir_ / "HELLO1.BBS"), std::vector<std::string>{"KEEP"});
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"ACTIVITY.001", "HELLO1.BBS",
                                                              "noshow.lst", "vespholo.cfg"}));
  }
}

TEST_F(FaultsTest, ReadOnlyDirectoryKeepsTheOldBulletin) {
  if (Root()) {
    GTEST_SKIP() << "root writes into read-only directories";
  }
  mkdir((dir_ / "ro").c_str(), 0755);
  dir_.Write("ro/HELLO1.BBS", kOldBulletin);
  // With 0555 the directory can be entered and listed, but nothing in it can be created, renamed
  // or removed. The bulletin file itself is not made read-only, so the refusal comes from the
  // directory.
  chmod((dir_ / "ro").c_str(), 0555);
  dir_.Write("vespholo.cfg", PaddedConfig("ro/HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  const BinaryResult result = Run();
  // Write permission is given back before the checks, so that the directory can be emptied after
  // the test whatever they find.
  chmod((dir_ / "ro").c_str(), 0755);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vespholo: cannot write bulletin \"ro/HELLO1.BBS\": Permission denied\n");
  EXPECT_EQ(ReadFile(dir_ / "ro/HELLO1.BBS"), kOldBulletin);
  EXPECT_EQ(ListDir(dir_ / "ro"), std::vector<std::string>{"HELLO1.BBS"});
}

TEST_F(FaultsTest, LogOrConfigurationThatIsNoFile) {
  mkdir((dir_ / "adir").c_str(), 0755);
  const struct {
    std::string what;
    std::string config_arg;
    std::string log_path;
    int status;
    std::string stderr_line;
  } kCases[] = {
      {"configuration is a directory", "adir", "ACTIVITY.001", 1,
       "vespholo: cannot open configuration file \"adir\": Is a directory\n"},
      {"configuration is /dev/null", "/dev/null", "ACTIVITY.001", 1,
       "vespholo: cannot open configuration file \"/dev/null\": it is a character device, not a "
       "regular file\n"},
      {"log is a directory", "vespholo.cfg", "adir", 1,
       "vespholo: cannot open activity log \"adir\": Is a directory\n"},
      // An empty log: nobody called today, the old bulletin stays.
      {"log is /dev/null", "vespholo.cfg", "/dev/null", 0, ""},
  };
  for (const auto& c : kCases) {
    // Written anew for each case because the log path changes. The first two cases name another
    // configuration, so for them this file only has to be present in the listing.
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", c.log_path, "Gullmere"));
    const BinaryResult result = Run({c.config_arg});
    EXPECT_EQ(result.status, c.status) << c.what;
    // An expected text that is empty or ends in a newline is the whole of stderr; any other is a
    // fragment to be found within a single line.
    if (c.stderr_line.empty() || c.stderr_line.back() == '\n') {
      EXPECT_EQ(result.err, c.stderr_line) << c.what;
    } else {
      EXPECT_NE(result.err.find(c.stderr_line), std::string::npos) << c.what << ": " << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
    ExpectNothingLost({"ACTIVITY.001", "HELLO1.BBS", "adir", "noshow.lst", "vespholo.cfg"});
  }
}

TEST_F(FaultsTest, UnreadableLogOrConfiguration) {
  if (Root()) {
    GTEST_SKIP() << "root reads files without read permission";
  }
  chmod((dir_ / "ACTIVITY.001").c_str(), 0);
  BinaryResult result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vespholo: cannot open activity log \"ACTIVITY.001\": Permission denied\n");
  // The log was locked first, while the configuration could still be read. Now both are locked and
  // the message names the configuration, because it is opened before the log.
  chmod((dir_ / "vespholo.cfg").c_str(), 0);
  result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vespholo: cannot open configuration file \"vespholo.cfg\": Permission denied\n");
  ExpectNothingLost();
}

TEST_F(FaultsTest, HostileLogsEndCleanly) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(1993);
  std::string noise(1 << 20, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  const std::string mary = CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400",
                                          TodayText(), "", "08:31", "16");
  const std::string dave =
      CallRecordText("09:02", "DAVE MILLER", "PORTLAND, OR", "9600", TodayText(), "", "09:09", "7");
  // Logs with no call of today leave both lists empty. The length 12 in the NUL case counts the
  // ten characters of MARY JONES and two NULs; without it the string would end after "MA".
  const struct {
    std::string what;
    std::string log;
    std::vector<std::string> in_bulletin;  // empty: the old bulletin stays
    std::vector<std::string> not_in_bulletin;
  } kCases[] = {
      {"random bytes", noise, {}, {}},
      {"one 10 MB line", std::string(10 << 20, 'x'), {}, {}},
      {"only CRs", std::string(1 << 20, '\r'), {}, {}},
      {"only LFs", std::string(1 << 20, '\n'), {}, {}},
      {"a 10 MB event line in a call",
       CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400", TodayText(),
                      std::string(10 << 20, 'y') + "\r\n", "08:31", "16"),
       {"MARY JONES"},
       {}},
      {"a Ctrl-Z in the middle ends the log",
       mary + "\x1a" + dave,
       {"MARY JONES"},
       {"DAVE MILLER"}},
      {"NULs inside a header are dropped",
       CallRecordText("08:15", std::string("MA\0RY JO\0NES", 12), "SPRINGFIELD, IL", "14400",
                      TodayText(), "", "08:31", "16"),
       {"MARY JONES"},
       {}},
  };
  for (const auto& c : kCases) {
    // Planted again each time, because a case with calls replaces it.
    dir_.Write("HELLO1.BBS", kOldBulletin);
    dir_.Write("ACTIVITY.001", c.log);
    const BinaryResult result = Run();
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.what;
    const std::string bulletin = ReadFile(dir_ / "HELLO1.BBS");
    if (c.in_bulletin.empty()) {
      EXPECT_EQ(bulletin, kOldBulletin) << c.what;
    } else {
      // The nine bytes are the seven of @PAUSE@ and the CR LF. They close a complete bulletin and
      // are not at the end of the old one, so both a bulletin cut short and one never replaced
      // fail here.
      EXPECT_EQ(bulletin.substr(bulletin.size() - 9), "@PAUSE@\r\n") << c.what;
    }
    for (const auto& text : c.in_bulletin) {
      EXPECT_NE(bulletin.find(text), std::string::npos) << c.what << ": " << text;
    }
    for (const auto& text : c.not_in_bulletin) {
      EXPECT_EQ(bulletin.find(text), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"ACTIVITY.001", "HELLO1.BBS",
                                                              "noshow.lst", "vespholo.cfg"}))
        << c.what;
  }
}

TEST_F(FaultsTest, MalformedCallAfterGoodRowsKeepsTheOldBulletin) {
  // The rows of MARY JONES are written before the broken header is met; the
  // run fails, and the bulletin callers see is still the last good one.
  dir_.Write("ACTIVITY.001",
             CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400", TodayText(), "",
                            "08:31", "16") +
                 "----------------------------------------\r\n09:02 NO BRACKET x PORTLAND at 9600 "
                 "bps on " +
                 TodayText() + "\r\n");
  const BinaryResult result = Run();
  EXPECT_EQ(result.status, 1);
  // The good record has no event lines and takes three lines, the dashes are the fourth and the
  // broken header is the fifth. It carries today's date, which is what makes its missing bracket
  // an error of today's header.
  EXPECT_EQ(result.err,
            "vespholo: activity log \"ACTIVITY.001\" line 5: today's header has no \"[\" after the "
            "caller's name\n");
  ExpectNothingLost();
}

}  // namespace
}  // namespace vh::testing
