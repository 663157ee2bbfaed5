// What the README shows of the program is what the program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "platform/system/clock.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

// The code block that follows the first line holding `after` in the text.
std::string CodeBlockAfter(const std::string& text, const std::string& after) {
  const std::size_t mark = text.find(after);
  if (mark == std::string::npos) {
    return "(no \"" + after + "\" in the README)";
  }
  const std::size_t start = text.find("```\n", mark) + 4;
  return text.substr(start, text.find("```\n", start) - start);
}

// The bulletin's text sample: the demo's board, as scripts/demo.sh makes
// it, run and then printed by vespholo-view --text.
TEST(ReadmeTest, TheBulletinsTextSampleIsWhatTheViewerPrintsOfTheDemo) {
  TempDir dir;
  const std::string source = VESPHOLO_SOURCE_DIR;
  dir.Write("ACTIVITY.001",
            DateLog(ReadFile(source + "/demo/activity.tpl"), system::SystemClock().Today()));
  dir.Write("vespholo.cfg", "----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\nGullmere\r\n");
  dir.Write("noshow.lst", "hidden guest\n");
  const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const BinaryResult text = RunBinary(VESPHOLO_VIEW_BINARY_PATH, {"--text", "HELLO1.BBS"},
                                      dir.path(), {{"LANG", "C.UTF-8"}});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(CodeBlockAfter(ReadFile(source + "/README.md"), "`vespholo-view --text` prints it"),
            text.out);
}

// The indented block that follows the first line holding `after`.
std::vector<std::string> IndentedBlockAfter(const std::string& text, const std::string& after) {
  std::vector<std::string> lines;
  std::size_t at = text.find(after);
  if (at == std::string::npos) {
    return {"(no \"" + after + "\" in the README)"};
  }
  at = text.find("\n\n", at) + 2;
  while (at < text.size() && text.compare(at, 4, "    ") == 0) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at + 4, end - at - 4));
    at = end + 1;
  }
  return lines;
}

// The package the README tells a sysop to install is the one the build
// makes.
TEST(ReadmeTest, ThePackageItNamesIsThisVersion) {
  const std::string readme = ReadFile(std::string(VESPHOLO_SOURCE_DIR) + "/README.md");
  // This version's package, of one of the architectures it is made for.
  const std::string built = "vespholo_" VESPHOLO_VERSION "-1_";
  int named = 0;
  for (std::size_t at = readme.find("vespholo_"); at != std::string::npos;
       at = readme.find("vespholo_", at + 1)) {
    const std::string name = readme.substr(at, readme.find_first_of(" `\n", at) - at);
    if (name.ends_with(".deb")) {
      bool known = false;
      for (const char* arch : {"amd64", "arm64", "armhf"}) {
        known = known || name == built + arch + ".deb";
      }
      EXPECT_TRUE(known) << name;
      ++named;
    }
  }
  EXPECT_GT(named, 0);
}

// The options of vespholo-makelog the README shows are what its --help
// says.
TEST(ReadmeTest, MakelogsOptionsAreWhatItsHelpSays) {
  const std::string readme = ReadFile(std::string(VESPHOLO_SOURCE_DIR) + "/README.md");
  TempDir dir;
  const BinaryResult help = RunBinary(VESPHOLO_MAKELOG, {"--help"}, dir.path());
  ASSERT_EQ(help.status, 0);
  const std::vector<std::string> shown =
      IndentedBlockAfter(readme, "`vespholo-makelog --help` and `man vespholo-makelog`");
  ASSERT_GE(shown.size(), 6u) << shown.front();
  for (const std::string& line : shown) {
    EXPECT_NE(help.out.find("  " + line + "\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vh::testing
