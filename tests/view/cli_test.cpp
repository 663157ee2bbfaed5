// vespholo-view's command line and files, run as the built binary: what
// a sysop's script or cron job meets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/target_program.h"

namespace vh::testing {
namespace {

BinaryResult RunView(const std::vector<std::string>& args,
                     const std::string& dir,
                     const RunLimits& limits = {}) {
  return RunBinary(VESPHOLO_VIEW_BINARY_PATH, args, dir, {}, limits);
}

// A shell command line with the viewer in it (kView), for pipes.
const std::string kView = ProgramCommand(VESPHOLO_VIEW_BINARY_PATH);
BinaryResult RunShell(const std::string& script, const std::string& dir) {
  return RunBinary("/bin/bash", {"-c", script}, dir);
}

std::string Bulletin() {
  return TestDataDir() + "/sample_bulletin.bbs";
}

TEST(ViewCliTest, HelpVersionAndBadCommandLines) {
  TempDir dir;
  const BinaryResult help = RunView({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vespholo-view FILE", 0), 0u) << help.out;
  const BinaryResult version = RunView({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vespholo-view ", 0), 0u);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--pdf", "x"}, {"--ansi", "--text", "x"}, {"-o", "out.html", "x"}}) {
    const BinaryResult bad = RunView(args, dir.path());
    EXPECT_EQ(bad.status, 2) << bad.err;
    EXPECT_EQ(bad.err.rfind("vespholo-view: ", 0), 0u) << bad.err;
    EXPECT_NE(bad.err.find("Try 'vespholo-view --help'."), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

TEST(ViewCliTest, OutputFileIsReplacedWholeOrNotAtAll) {
  TempDir dir;
  const std::string page = dir / "callers.html";
  const std::string old_page = "<p>yesterday's callers</p>\n";
  dir.Write("callers.html", old_page);
  chmod(page.c_str(), 0644);

  // Too big for the file-size limit: the old page stays, no stray file.
  BinaryResult failed = RunView({"--html", "-o", page, Bulletin()}, dir.path(), {2000});
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_NE(failed.err.find("cannot write output file \"" + page + "\""), std::string::npos)
      << failed.err;
  EXPECT_EQ(ReadFile(page), old_page);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"callers.html"});

  const BinaryResult done = RunView({"--html", "-o", page, Bulletin()}, dir.path());
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "") << "nothing on standard output with -o";
  EXPECT_NE(ReadFile(page).find("VESPER HOLLOW BBS"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(page.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "the old file's permissions kept";

  const BinaryResult no_dir = RunView({"--text", "-o", dir / "gone/x.txt", Bulletin()}, dir.path());
  EXPECT_EQ(no_dir.status, 1);
  EXPECT_NE(no_dir.err.find("No such file or directory"), std::string::npos) << no_dir.err;
}

TEST(ViewCliTest, StandardInputPipesAndTheSauceDate) {
  TempDir dir;
  const std::string file = dir.Write("HELLO1.BBS", ReadFile(Bulletin()));
  // The SAUCE date is the day the display file was last changed: the same
  // file gives the same bytes on any day.
  std::tm day{};
  day.tm_year = 1994 - 1900, day.tm_mon = 2, day.tm_mday = 7, day.tm_hour = 12;
  const utimbuf times{std::mktime(&day), std::mktime(&day)};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  const BinaryResult ansi = RunView({"--ansi", file}, dir.path());
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  ASSERT_GE(ansi.out.size(), 128u);
  const std::string sauce = ansi.out.substr(ansi.out.size() - 128);
  EXPECT_EQ(sauce.substr(7, 10), "HELLO1.BBS") << "titled by the file's name";
  EXPECT_EQ(sauce.substr(82, 8), "19940307");

  const BinaryResult from_file = RunView({"--text", file}, dir.path());
  const BinaryResult from_pipe = RunShell(kView + " --text - < HELLO1.BBS", dir.path());
  EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(from_pipe.out, from_file.out);
  EXPECT_NE(from_file.out.find("▌▌ JOHN SMITH         ANYTOWN, FL"), std::string::npos)
      << from_file.out;

  // A reader that stops early ends the viewer quietly, as the pipe's end
  // ends other tools.
  const BinaryResult head =
      RunShell("for i in $(seq 2000); do cat HELLO1.BBS; done > big.bbs; " + kView +
                   " --html big.bbs | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"",
               dir.path());
  EXPECT_EQ(head.out, "141\n");
  EXPECT_EQ(head.err, "");
}

}  // namespace
}  // namespace vh::testing
