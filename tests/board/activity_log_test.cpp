// Activity logs whose line ends were converted to LF.
#include "board/activity_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure/run_error.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using vh::testing::TempDir;

std::vector<std::string> Lines(files::TextReader& reader) {
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    lines.push_back(reader.ReadLine());
  }
  return lines;
}

TEST(LfAsCrLfSourceTest, EveryLfBecomesCrLfWhateverTheReadSizes) {
  const std::string lf = "\nab\n\ncd\nlast";
  const std::string cr_lf = "\r\nab\r\n\r\ncd\r\nlast";
  for (std::size_t cap : {1, 2, 3, 4, 5, 7, 4096}) {
    LfAsCrLfSource source(std::make_unique<files::MemorySource>(lf));
    std::string got;
    std::vector<char> buffer(cap);
    for (std::size_t count; (count = source.Read(buffer.data(), cap)) > 0;) {
      ASSERT_LE(count, cap);
      got.append(buffer.data(), count);
    }
    EXPECT_EQ(got, cr_lf) << "reads of " << cap;
  }
}

TEST(OpenActivityLogTest, AnyCrKeepsTheLogAsItIsNoCrAtAllReadsLfAsTheLineEnd) {
  const std::string lf_lines(10000, 'x');  // the first CR far beyond the first look
  const struct {
    const char* name;
    std::string bytes;
    LogLineEnds line_ends;
    std::vector<std::string> lines;
  } kCases[] = {
      {"CR LF", "one\r\ntwo\r\n", LogLineEnds::kCrLf, {"one", "two"}},
      {"LF", "one\ntwo\n", LogLineEnds::kLf, {"one", "two"}},
      {"LF, no line end at the end", "one\ntwo", LogLineEnds::kLf, {"one", "two"}},
      {"LF with NULs", std::string("o\0ne\ntwo\n", 9), LogLineEnds::kLf, {"one", "two"}},
      {"one CR anywhere: lone LFs stay data",
       "a\nb\n" + lf_lines + "\r\nc\n",
       LogLineEnds::kCrLf,
       {"a\nb\n" + lf_lines, "c\n"}},
      {"a CR after Ctrl-Z is no data", "one\ntwo\n\x1A\r\n", LogLineEnds::kLf, {"one", "two"}},
      {"Ctrl-Z after a CR", "one\r\n\x1Atwo\n", LogLineEnds::kCrLf, {"one"}},
      {"empty", "", LogLineEnds::kLf, {}},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    const std::string path = dir.Write("ACTIVITY.001", std::string(c.bytes));
    ActivityLog log = OpenActivityLog(path);
    EXPECT_EQ(log.line_ends, c.line_ends) << c.name;
    EXPECT_EQ(Lines(*log.reader), c.lines) << c.name;
  }
}

TEST(OpenActivityLogTest, MissingLogFailsAsAnyFileToRead) {
  try {
    OpenActivityLog("/nonexistent-dir-for-vespholo/ACTIVITY.001");
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kFileNotFound);
    EXPECT_STREQ(error.what(),
                 "cannot open activity log \"/nonexistent-dir-for-vespholo/ACTIVITY.001\": No "
                 "such file or directory");
  }
}

// SIGPIPE ignored while it lives, so that a write to a pipe whose reader
// has gone fails with EPIPE instead of ending the test.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &before_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction before_ {};
};

// A pipe cannot be read twice: what was read to tell its line ends is
// given again, and only so much is held: a pipe with no CR in that much is
// read as LF, and a CR LF that comes after it still ends one line.
TEST(OpenActivityLogTest, PipeIsReadOnceWithWhatWasReadAheadGivenAgain) {
  const IgnoreSigpipe ignore_sigpipe;
  std::string lf_lines;
  std::vector<std::string> lf_lines_read;
  while (lf_lines.size() <= kMaxLineEndLookAhead) {
    lf_lines += std::string(99, 'y') + "\n";
    lf_lines_read.emplace_back(99, 'y');
  }
  const auto then = [&](std::vector<std::string> more) {
    std::vector<std::string> lines = lf_lines_read;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF beyond what is held", lf_lines + "end", then({"end"})},
      {"CR LF after what is held", lf_lines + "cr\r\nlf\n", then({"cr", "lf"})},
      {"one line beyond what is held",
       std::string(kMaxLineEndLookAhead + 1, 'x'),
       {std::string(files::TextReader::kLineHeadSize, 'x')}},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      std::size_t done = 0;
      while (done < c.bytes.size()) {
        const ssize_t count = write(fd, c.bytes.data() + done, c.bytes.size() - done);
        if (count <= 0) {
          break;  // the reader gave up
        }
        done += static_cast<std::size_t>(count);
      }
      close(fd);
    });
    ActivityLog log = OpenActivityLog(fifo);
    EXPECT_TRUE(Lines(*log.reader) == c.lines) << c.name;
    writer.join();
    fs::remove(fifo);
  }
}

// A log read as CR LF keeps as data each LF that no line-ending CR comes
// right before, so the line after it joins the line before.
TEST(CountLfsReadAsDataTest, CountsWhatTheLineReaderKeeps) {
  const struct {
    std::string bytes;
    long lfs;
  } kCases[] = {
      {"one\r\ntwo\r\n", 0},
      {"one\ntwo\r\nthree\nfour", 2},
      {"\none\r\n", 1},          // at the very start
      {"one\r\0\ntwo\r\n"s, 0},  // a NUL between CR and LF is dropped
      {"one\n\r\ntwo\r\n", 2},   // a CR right after a kept LF is data too
      {"one\r\n\x1A\n\n", 0},    // after a Ctrl-Z nothing is data
      {std::string(files::FdSource::kDefaultWindowSize, 'x') + "\ny\r\n",
       1},                                                       // in the second window
      {std::string(70, 'x') + "\n" + std::string(200, 'y'), 1},  // amid a block of bytes
      {std::string(70, 'x') + "\r\n" + std::string(200, 'y') + "\n", 1},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    std::ofstream(dir / "log", std::ios::binary) << c.bytes;
    EXPECT_EQ(CountLfsReadAsData(dir / "log"), c.lfs) << c.bytes.substr(0, 40);
  }
}

}  // namespace
}  // namespace vh::board
