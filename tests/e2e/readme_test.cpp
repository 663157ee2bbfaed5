// What the README shows of the program is what the program does.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vh::testing
