// The built program on an activity log whose line ends were converted to LF.
#include <gtest/gtest.h>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// A log without any CR reads by its LFs; one that holds a CR anywhere is
// read as the BBS writes it, its lone LFs data, so LF lines are no lines of
// their own there.
TEST(LfLogTest, LogWithoutAnyCrReadsByItsLfsOneWithAnyCrAsItStands) {
  TempDir dir;
  const std::string log = TwoCallLog(TodayText(), DaysAgoText(1));
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "dave\n");
  dir.Write("ACTIVITY.001", log);
  BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string from_cr_lf = ReadFile(dir / "HELLO1.BBS");
  ASSERT_NE(from_cr_lf.find("MARY JONES"), std::string::npos);
  std::remove((dir / "HELLO1.BBS").c_str());

  dir.Write("ACTIVITY.001", WithoutCr(log));
  result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), from_cr_lf);

  dir.Write("HELLO1.BBS", "yesterday's bulletin");
  dir.Write("ACTIVITY.001", WithoutCr(log) + "09:30 READY FOR CALLS\r\n");
  result = RunVespholo({"vespholo.cfg"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "HELLO1.BBS"), "yesterday's bulletin");
}

}  // namespace
}  // namespace vh::testing
