// The built program on a log of several megabytes: read in place from the
// file, window by window, it writes the same bulletin as from a pipe, which
// it reads with read(); and on logs past 2 GB and 4 GB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "e2e/binary_runner.h"
#include "platform/files/reading/text_reader.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

const std::string kSep(40, '-');

// Other days' records from the project's generator.
std::string OlderRecords(const std::string& size) {
  return GeneratedLog(VESPHOLO_MAKELOG, "--size " + size + " --seed 5 --today " + DaysAgoText(1));
}

TEST(LargeLogTest, FileAndPipeGiveTheSameBulletin) {
  std::string log = OlderRecords("7M");
  ASSERT_GT(log.size(), 2 * files::FdSource::kDefaultWindowSize);
  // Today's calls across the edges of the mapped windows (the edge 7, 60 or
  // 200 bytes into the record: in the separator, the header, an event),
  // each with a NUL in its separator and an LF as data in an event line.
  int calls = 0;
  constexpr std::size_t kInto[] = {7, 60, 200};
  constexpr std::size_t kWindow = files::FdSource::kDefaultWindowSize;
  for (std::size_t edge = kWindow; edge < log.size(); edge += kWindow) {
    const std::size_t start = edge - kInto[calls % 3];
    // A line of filler from the last record's start up to the call's.
    const std::size_t at = log.rfind(kSep, start - 300);
    log.insert(at, std::string(start - at - 2, 'x') + "\r\n");
    std::string call = CallRecordText(
        "10:1" + std::to_string(calls % 10), "CALLER " + std::to_string(calls), "RENO, NV", "9600",
        TodayText(), "10:12 UPLOADED A.ZIP\r\n10:13 x\ny download\r\n", "10:20", "9");
    call.insert(20, 1, '\0');
    log.insert(start, call);
    ++calls;
  }
  log +=
      CallRecordText("23:00", "LAST CALLER", "ANYTOWN, FL", "2400", TodayText(), "", "23:05", "5");
  ++calls;

  TempDir dir;
  dir.Write("ACTIVITY.001", log);
  dir.Write("file.cfg", PaddedConfig("FILE.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("pipe.cfg", PaddedConfig("PIPE.BBS", "ACTIVITY.PIPE", "Gullmere"));
  dir.Write("noshow.lst", "NOBODY AT ALL\r\n");
  ASSERT_EQ(::mkfifo((dir / "ACTIVITY.PIPE").c_str(), 0600), 0);

  const BinaryResult from_file = RunVespholo({"file.cfg"}, dir.path());
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  std::thread writer([&] {
    const int fd = ::open((dir / "ACTIVITY.PIPE").c_str(), O_WRONLY | O_CLOEXEC);
    for (std::size_t done = 0; fd >= 0 && done < log.size();) {
      const ssize_t n = ::write(fd, log.data() + done, log.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const BinaryResult from_pipe = RunVespholo({"pipe.cfg"}, dir.path());
  writer.join();
  ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;

  const std::string bulletin = ReadFile(dir / "FILE.BBS");
  EXPECT_EQ(bulletin, ReadFile(dir / "PIPE.BBS"));
  // Again from the file, where the first run found today began (its first
  // call, a NUL in its separator, far into the log): the same bulletin.
  const BinaryResult again = RunVespholo({"file.cfg"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(dir / "FILE.BBS"), bulletin);
  const BinaryResult check = RunVespholo({"--check", "file.cfg"}, dir.path());
  EXPECT_NE(check.out.find("state: the next run reads ACTIVITY.001 from byte "), std::string::npos)
      << check.out;
  ASSERT_EQ(calls, 4);
  for (int i = 0; i + 1 < calls; ++i) {
    EXPECT_NE(bulletin.find("CALLER " + std::to_string(i) + " "), std::string::npos) << i;
  }
  EXPECT_NE(bulletin.find("LAST CALLER"), std::string::npos);
}

// A log past 2 GB or 4 GB, where a file's offsets outgrow 32 bits (signed
// or not): its records, one of them across the offset, stand at its end,
// and the rest is a hole (NULs, which the scan drops), so the file takes
// no room. The bulletin shows both calls; --check gives the size and the
// last record's date.
class PastThirtyTwoBitsTest : public ::testing::TestWithParam<int> {};

TEST_P(PastThirtyTwoBitsTest, TheRecordsAtTheEndAreRead) {
  const off_t edge = off_t{1} << GetParam();
  if (edge >= off_t{1} << 32 && !EmulatorMapsPastFourGiB()) {
    GTEST_SKIP() << kNoMapsPastFourGiBUnderEmulation;
  }
  const std::string records =
      "\r\n" +
      CallRecordText("10:00", "ACROSS THE EDGE", "RENO, NV", "9600", TodayText(), "", "10:05",
                     "5") +
      CallRecordText("23:00", "LAST CALLER", "ANYTOWN, FL", "2400", TodayText(), "", "23:05", "5");
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig("BIG.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "NOBODY AT ALL\r\n");
  const int fd = ::open((dir / "ACTIVITY.001").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // The caller's header line is cut by the offset.
  const off_t start = edge - 60;
  ASSERT_EQ(::pwrite(fd, records.data(), records.size(), start),
            static_cast<ssize_t>(records.size()));
  ::close(fd);
  const long long size = start + static_cast<off_t>(records.size());

  const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bulletin = ReadFile(dir / "BIG.BBS");
  EXPECT_NE(bulletin.find("ACROSS THE EDGE"), std::string::npos);
  EXPECT_NE(bulletin.find("LAST CALLER"), std::string::npos);

  const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, dir.path());
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("activity log: found, " + std::to_string(size) +
                           " bytes, CR LF line ends, last record dated " + TodayText() + "\n"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("calls of today: 2,"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(OfASparseLog,
                         PastThirtyTwoBitsTest,
                         ::testing::Values(31, 32),
                         [](const ::testing::TestParamInfo<int>& offset) {
                           return offset.param == 31 ? std::string("TwoGB") : "FourGB";
                         });

}  // namespace
}  // namespace vh::testing
