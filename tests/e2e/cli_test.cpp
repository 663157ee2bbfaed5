// The built program without a terminal, as cron or a BBS event runs it.
#include <gtest/gtest.h>

#include "e2e/binary_runner.h"
#include "platform/system/clock.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

// Each test builds a small board in a temporary directory, runs the program there and compares its
// exit status, output and files with what the case expects. SetUp of CliTest leaves a board that
// works, and a test then overwrites or removes only the file it is about. SetUp writes no
// bulletin, so a HELLO1.BBS the test did not plant comes from a run. GoldenBulletinTest has a
// board of its own and compares whole bulletins, first under the real clock and then under one set
// through the environment.
class CliTest : public ::testing::Test {
 protected:
  // A board directory with today's log, a padded configuration and a hide
  // list naming nobody who called.
  void SetUp() override {
    // The first date goes to the calls of MARY JONES and Dave Miller, the second to the one of OLD
    // CALLER; the tests below rely on these names to tell today's calls from older ones.
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "NOBODY AT ALL\r\n");
  }
  BinaryResult Run(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {}) {
    // The run works inside the test's directory, which is why the bare file names in arguments and
    // configurations reach the files written here.
    return RunVespholo(args, dir_.path(), env);
  }
  std::string Bulletin() { return ReadFile(dir_ / "HELLO1.BBS"); }

  TempDir dir_;
};

// No argument and an argument of blanks both count as an empty file name, and only these two add
// the pointer to --help. A name that was given but cannot be opened gets the cause alone.
TEST_F(CliTest, ConfigurationErrorsEndWithStatusOneAndTheCause) {
  const struct {
    std::vector<std::string> args;
    std::string stderr_line;
  } kCases[] = {
      {{},
       "vespholo: cannot open configuration file \"\": no file name given\n"
       "Try 'vespholo --help'.\n"},
      {{"  "},
       "vespholo: cannot open configuration file \"\": no file name given\n"
       "Try 'vespholo --help'.\n"},
      {{"x.cfg"},
       "vespholo: cannot open configuration file \"x.cfg\": No such file or directory\n"},
      // A trailing blank makes it a path, not the setup keyword.
      {{"SETUP "},
       "vespholo: cannot open configuration file \"SETUP \": No such file or directory\n"},
      // Paths keep their case.
      {{"VESPHOLO.CFG"},
       "vespholo: cannot open configuration file \"VESPHOLO.CFG\": No such file or "
       "directory\n"},
  };
  for (const auto& c : kCases) {
    const BinaryResult result = Run(c.args);
    EXPECT_EQ(result.status, 1) << c.stderr_line;
    EXPECT_EQ(result.err, c.stderr_line);
    EXPECT_EQ(result.out, "") << "nothing on stdout without a terminal";
    // SetUp's vespholo.cfg is a good one, so a run that fell back to it after the error would
    // write a bulletin and fail here.
    EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
  }
}

TEST_F(CliTest, DosPathGetsAHint) {
  // The doubled backslashes are single ones in the file. To Linux the whole text is one plain file
  // name, so the open fails and the message has to add the hint itself.
  dir_.Write("dos.cfg", PaddedConfig("HELLO1.BBS", "C:\\WC30\\ACTIVITY.001", "Gullmere"));
  const BinaryResult result = Run({"dos.cfg"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot open activity log \"C:\\WC30\\ACTIVITY.001\""),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("DOS path"), std::string::npos) << result.err;
}

// Leading blanks are dropped before the keyword is compared, while the case "SETUP " above shows
// that a trailing blank is kept. The status is 2, as for a bad command line, not the 1 of a failed
// run.
TEST_F(CliTest, SetupInAnyCaseNeedsATerminal) {
  for (const std::string arg : {"setup", "SETUP", "  SeTuP"}) {
    const BinaryResult result = Run({arg});
    EXPECT_EQ(result.status, 2) << arg;
    EXPECT_NE(result.err.find("setup needs a terminal"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(dir_ / "vespholo.cfg.new"));
  }
}

TEST_F(CliTest, ConfigurationWithFewerThanFourItemsFails) {
  // The three lines are the reserved line, the bulletin and the log; the fourth item, the name of
  // the BBS, is what is missing.
  dir_.Write("short.cfg", "----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\n");
  const BinaryResult result = Run({"short.cfg"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("fewer than four items"), std::string::npos) << result.err;
}

TEST_F(CliTest, PaddedAndLinuxEditedConfigurationsBothWork) {
  // The same four items in three layouts. In "lf-cr" a reader that split only at LF would find a
  // CR at the front of the next item, and the last item has no line end at all.
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"padded", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere")},
      {"lf", "----RESERVED---\nHELLO1.BBS\nACTIVITY.001\nGullmere\n"},
      {"lf-cr", "----RESERVED---\n\rHELLO1.BBS\n\rACTIVITY.001\n\rGullmere"},
  };
  for (const auto& c : kCases) {
    // Without this the bulletin of the previous case would satisfy the checks even if this run
    // wrote nothing. On the first pass there is no file and the failed removal does not matter.
    std::remove((dir_ / "HELLO1.BBS").c_str());
    dir_.Write("vespholo.cfg", c.bytes);
    const BinaryResult result = Run({"vespholo.cfg"});
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    const std::string bulletin = Bulletin();
    // The hex escape ends before the G, which is no hex digit, so the search is for the name with
    // one byte 0xFE on each side.
    EXPECT_NE(bulletin.find("\xFEGullmere\xFE"), std::string::npos) << c.name;
    EXPECT_NE(bulletin.find("MARY JONES"), std::string::npos) << c.name;
    EXPECT_EQ(bulletin.find("OLD CALLER"), std::string::npos) << "yesterday's call";
  }
}

// An entry need not be the whole name: "dave" hides Dave Miller and leaves MARY JONES, and "MARY"
// does the reverse.
TEST_F(CliTest, HideListHidesTheCallerItNamesInAnyCase) {
  const struct {
    const char* what;
    const char* file_name;
    std::string bytes;
    bool mary_shown;
    bool dave_shown;
  } kCases[] = {
      {"written by echo, LF, lower case", "noshow.lst", "dave\n", true, false},
      {"the file named in upper case, as on DOS", "NOSHOW.LST", "MARY\r\n", false, true},
      {"empty: hides nobody", "noshow.lst", "", true, true},
  };
  for (const auto& c : kCases) {
    // On a case-sensitive file system SetUp's noshow.lst would otherwise stand beside the
    // NOSHOW.LST of the second case, and the run could read the wrong list.
    std::remove((dir_ / "noshow.lst").c_str());
    std::remove((dir_ / "HELLO1.BBS").c_str());
    dir_.Write(c.file_name, c.bytes);
    const BinaryResult result = Run({"vespholo.cfg"});
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    const std::string bulletin = Bulletin();
    EXPECT_EQ(bulletin.find("MARY JONES") != std::string::npos, c.mary_shown) << c.what;
    EXPECT_EQ(bulletin.find("Dave Miller") != std::string::npos, c.dave_shown) << c.what;
    // Removes the list under the name this case used; the removal at the top of the loop knows
    // only the lower-case name and would leave NOSHOW.LST for the next case.
    std::remove((dir_ / c.file_name).c_str());
  }
}

TEST_F(CliTest, MissingHideListMattersOnlyOnADayWithCalls) {
  std::remove((dir_ / "noshow.lst").c_str());
  BinaryResult result = Run({"vespholo.cfg"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vespholo: cannot open hide list \"./noshow.lst\": No such file or directory (an "
            "empty noshow.lst hides nobody)\n");
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));

  // Now no call is dated today. The list is still missing, yet the run succeeds, so its absence
  // may be an error only once there is a caller to check against it.
  dir_.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(2), DaysAgoText(3)));
  result = Run({"vespholo.cfg"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS")) << "no calls today: no bulletin";
}

TEST_F(CliTest, DayWithoutCallsLeavesTheOldBulletin) {
  // A text the program would not write itself, so finding it unchanged proves that the file was
  // left alone and not written anew.
  dir_.Write("HELLO1.BBS", "yesterday's bulletin");
  dir_.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(2), DaysAgoText(3)));
  const BinaryResult result = Run({"vespholo.cfg"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Bulletin(), "yesterday's bulletin");
}

TEST_F(CliTest, HelpAndVersionGoToStdout) {
  for (const std::string flag : {"--help", "-h", "--HELP", "-H"}) {
    const BinaryResult result = Run({flag});
    EXPECT_EQ(result.status, 0) << flag;
    EXPECT_NE(result.out.find("Usage: vespholo CONFIG-FILE"), std::string::npos) << flag;
    EXPECT_NE(result.out.find("Exit status"), std::string::npos) << flag;
    EXPECT_EQ(result.err, "");
  }
  const BinaryResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // VESPHOLO_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.out, "vespholo " VESPHOLO_VERSION "\n");
}

// A mistyped option is a bad command line, not a configuration file that
// is not there; a file really named so is still read.
TEST_F(CliTest, AnUnknownOptionIsABadCommandLine) {
  dir_.Write("--odd.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  // Two dashes with no file of that name make an unknown option, status 2; "-x.cfg" with one dash
  // is still taken for a file name, status 1. The escape byte must come back as the four
  // characters \x1B, so that a message cannot steer the terminal it is shown on.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string stderr_lines;
  } kCases[] = {
      {{"--chek", "x.cfg"}, 2, "vespholo: unknown option '--chek'\nTry 'vespholo --help'.\n"},
      {{"--Versoin"}, 2, "vespholo: unknown option '--Versoin'\nTry 'vespholo --help'.\n"},
      {{"--"}, 2, "vespholo: unknown option '--'\nTry 'vespholo --help'.\n"},
      {{"--\x1b[2J"}, 2, "vespholo: unknown option '--\\x1B[2J'\nTry 'vespholo --help'.\n"},
      {{"--odd.cfg"}, 0, ""},
      {{"-x.cfg"},
       1,
       "vespholo: cannot open configuration file \"-x.cfg\": No such file or "
       "directory\n"},
  };
  for (const auto& c : kCases) {
    const BinaryResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.err, c.stderr_lines) << c.args[0];
    EXPECT_EQ(result.out, "") << c.args[0];
  }
  // The --odd.cfg case is the only one that ends with status 0, so the bulletin can come from no
  // other run.
  EXPECT_TRUE(Exists(dir_ / "HELLO1.BBS")) << "the file named --odd.cfg was not read";
}

}  // namespace
}  // namespace vh::testing

namespace vh::testing {
namespace {

// The sample board's bulletin, checked byte for byte against the golden file.
class GoldenBulletinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("vespholo.cfg",
               "----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\nVESPER HOLLOW BBS\r\n");
    dir_.Write("noshow.lst", ReadTestData("sample_noshow.lst"));
  }
  TempDir dir_;
};

TEST_F(GoldenBulletinTest, LogMadeForTodayGivesTheGoldenBulletin) {
  dir_.Write("ACTIVITY.001", SampleLog(system::SystemClock().Today()));
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // The same golden file serves the test dated 1993 below, so the bytes of the bulletin must not
  // depend on the date of the run.
  EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), ReadTestData("sample_bulletin.bbs"));
  EXPECT_EQ(ListDir(dir_.path()),
            (std::vector<std::string>{"ACTIVITY.001", "HELLO1.BBS", "noshow.lst", "vespholo.cfg"}))
      << "no temporary file left";
}

TEST_F(GoldenBulletinTest, SystemDateDecidesWhichDayIsToday) {
  dir_.Write("ACTIVITY.001", SampleLog(system::Date{1993, 12, 3}));
  // The log's date and the clock given to the run must name the same day, or the run finds no
  // calls and writes nothing.
  BinaryResult result = RunVespholo({"vespholo.cfg"}, dir_.path(), ClockAt("1993-12-03 20:00:00"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), ReadTestData("sample_bulletin.bbs"));

  // A day later nobody has called yet: the bulletin stays.
  std::remove((dir_ / "HELLO1.BBS").c_str());
  result = RunVespholo({"vespholo.cfg"}, dir_.path(), ClockAt("1993-12-04 08:00:00"));
  EXPECT_EQ(result.status, 0) << result.err;
  // The first bulletin was removed before this run, so its absence shows that the unchanged log
  // held no call for 4 December.
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
}

}  // namespace
}  // namespace vh::testing
