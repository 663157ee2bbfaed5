// Reading in place: bytes a source lends (memory, a file mapped window by
// window) must read exactly as the same bytes copied in blocks do.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/reading/file_windows.h"
#include "platform/files/reading/text_reader.h"
#include "support/copied_source.h"
#include "support/target_program.h"

namespace vh::files {
namespace {

using namespace std::string_literals;

// Lends its bytes in pieces of the given size.
class PieceLender : public ByteSource {
 public:
  PieceLender(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t Read(char*, std::size_t) override {
    ADD_FAILURE() << "a lending source was read";
    return 0;
  }
  std::optional<std::string_view> Lend() override {
    const std::size_t count = std::min(piece_, bytes_.size() - at_);
    const std::string_view piece(bytes_.data() + at_, count);
    at_ += count;
    return piece;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Every line, then the end: what a reader shows. A reader that took a line
// end otherwise (an LF after a CR left, a byte too many) shows it in the
// next line or at the end.
std::string Transcript(TextReader& reader) {
  std::string out;
  while (!reader.AtEnd()) {
    out += reader.ReadLine() + "\n";
  }
  return out + "end";
}

std::string Copied(const std::string& bytes) {
  TextReader reader(std::make_unique<vh::testing::CopiedSource>(bytes), 1);
  return Transcript(reader);
}

// Lines of 40 bytes and CR LF, numbered, to about size bytes.
std::string Lines(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%05d the quick brown fox jumps over it.\r\n", i);
    text += line;
  }
  return text.substr(0, size);
}

TEST(LentReadingTest, NulAndCtrlZAroundEveryBoundaryReadAsCopied) {
  // Blocks of 4096 and 65536, the reader looking ahead 256 bytes, then 512,
  // 1024 and so on, lent pieces of 5000: a NUL, a run of NULs or a Ctrl-Z
  // right before, at and after each of their edges, and a NUL before a
  // Ctrl-Z.
  const std::string plain = Lines(3 * 4096 + 1000);
  std::vector<std::size_t> offsets;
  constexpr std::size_t kEdges[] = {0, 256, 768, 1792, 3840, 4096, 4352, 5000, 8192, 10000, 12288};
  for (std::size_t edge : kEdges) {
    for (std::size_t d = 0; d < 6; ++d) {
      offsets.push_back(edge + d);
      if (edge >= d + 1) {
        offsets.push_back(edge - d - 1);
      }
    }
  }
  for (std::size_t at : offsets) {
    for (const std::string what : {"NUL", "NULs", "Ctrl-Z", "NUL, Ctrl-Z after"}) {
      std::string bytes = plain;
      if (what == "NULs") {
        bytes.replace(at, std::min<std::size_t>(300, bytes.size() - at),
                      std::min<std::size_t>(300, bytes.size() - at), '\0');
      } else {
        bytes[at] = what == "Ctrl-Z" ? '\x1A' : '\0';
      }
      if (what == "NUL, Ctrl-Z after" && at + 4200 < bytes.size()) {
        bytes[at + 4200] = '\x1A';
      }
      const std::string expected = Copied(bytes);
      for (std::size_t block : {std::size_t{4096}, std::size_t{65536}}) {
        for (std::size_t piece : {bytes.size(), std::size_t{5000}}) {
          TextReader reader(std::make_unique<PieceLender>(bytes, piece), block);
          ASSERT_EQ(Transcript(reader), expected)
              << what << " at " << at << ", blocks of " << block << ", pieces of " << piece;
        }
      }
    }
  }
}

TEST(LentReadingTest, UnfilteredShowsTheWholeBlockAndBufferedOnlyDataBytes) {
  const std::string bytes = Lines(20000) + "x\0y\r\nlast\x1A"s + "after\r\n";
  TextReader reader(std::make_unique<MemorySource>(bytes), 8192);
  ASSERT_FALSE(reader.AtEnd());
  // A lent block is not passed over to find its NULs before it is needed.
  EXPECT_EQ(reader.Unfiltered().size(), 8192u);
  EXPECT_LE(reader.Buffered().size(), 256u);
  // Consuming whole lines straight from Unfiltered(), as the scan does.
  const std::size_t lines = 8192 / 42;
  reader.Consume(lines * 42);
  std::string rest;
  while (!reader.AtEnd()) {
    EXPECT_EQ(reader.Buffered().find_first_of("\0\x1A"s), std::string_view::npos);
    rest += reader.ReadLine() + "\n";
  }
  std::string expected;
  for (std::size_t at = lines * 42; at < 20000; at += 42) {
    expected += bytes.substr(at, std::min<std::size_t>(40, 20000 - at)) + "\n";
  }
  // The cut-off last numbered line runs on into "x".
  expected.pop_back();
  expected += "xy\nlast\n";
  EXPECT_EQ(rest, expected);
}

// A scratch file, removed at the end.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& bytes) {
    char name[] = "/tmp/vespholo-lend-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
    Write(bytes);
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Truncate(off_t size) const { ASSERT_EQ(::ftruncate(fd_, size), 0); }
  void WriteAt(off_t offset, const std::string& bytes) const {
    ASSERT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), offset),
              static_cast<ssize_t>(bytes.size()));
  }
  // A descriptor of its own for reading, at the given offset.
  int OpenForReading(off_t offset = 0) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ::lseek(fd, offset, SEEK_SET);
    return fd;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

std::string ReadFd(int fd, std::size_t window, std::size_t block) {
  TextReader reader(std::make_unique<FdSource>(fd, true, "test file", window), block);
  return Transcript(reader);
}

TEST(FileWindowsTest, FileReadWindowByWindowAsCopied) {
  // Windows of one page: a CR LF split by a window's edge, a NUL opening a
  // window, a line running over three windows, a Ctrl-Z in the fifth.
  std::string bytes = Lines(4095) + "\r\n" + std::string(4095, 'a') + "\0"s +
                      std::string(9000, 'b') + "\r\n" + Lines(5000) + "\x1A" + Lines(100);
  const ScratchFile file(bytes);
  for (std::size_t block : {std::size_t{1}, std::size_t{100}, std::size_t{65536}}) {
    EXPECT_EQ(ReadFd(file.OpenForReading(), 4096, block), Copied(bytes)) << "blocks of " << block;
  }
  const std::string plain = Lines(5 * 4096 + 7);
  const ScratchFile plain_file(plain);
  EXPECT_EQ(ReadFd(plain_file.OpenForReading(), 4096, 65536), Copied(plain));
  // A descriptor that does not start at the file's start (standard input
  // left part-read) is read from where it stands, and left at the end.
  const int fd = file.OpenForReading(5000);
  {
    TextReader reader(std::make_unique<FdSource>(fd, false, "test file", 4096));
    EXPECT_EQ(Transcript(reader), Copied(bytes.substr(5000)));
  }
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
  ::close(fd);
}

TEST(FileWindowsTest, OnOneProcessorTheFileIsReadWithoutAHelper) {
  // Windows are faulted in by a helper thread where the process may run on
  // more than one processor; tied to one, the reader maps each itself.
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const std::string bytes = Lines(std::size_t{9} * 4096 + 5) + "\0"s + Lines(std::size_t{3} * 4096);
  const ScratchFile file(bytes);
  const std::string got = ReadFd(file.OpenForReading(), 4096, 65536);
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(got, Copied(bytes));
}

TEST(FileWindowsTest, PipeIsReadWithRead) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string bytes = Lines(3000);
  ASSERT_EQ(::write(pipe_fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(pipe_fds[1]);
  FdSource source(pipe_fds[0], true, "pipe");
  EXPECT_FALSE(source.Lend().has_value());
  TextReader reader(std::make_unique<FdSource>(::dup(pipe_fds[0]), true, "pipe"));
  EXPECT_EQ(Transcript(reader), Copied(bytes));
}

TEST(FileWindowsTest, FileThatShrinksUnderAWindowEndsWhereItNowEnds) {
  // Another program cuts the log short while it is read: the pages that
  // vanish would raise SIGBUS. The data ends at the new end, as with read().
  if (vh::testing::Emulated() && sizeof(void*) == 4) {
    GTEST_SKIP() << "qemu's emulation of a 32-bit processor faults again and again on the "
                    "pages a SIGBUS handler mapped over a file cut short";
  }
  const std::string bytes = Lines(std::size_t{64} * 1024);
  const ScratchFile file(bytes);
  TextReader reader(std::make_unique<FdSource>(file.OpenForReading(), true, "test file", 65536),
                    65536);
  std::string got = reader.ReadLine() + "\n";
  file.Truncate(10000);
  while (!reader.AtEnd()) {
    got += reader.ReadLine() + "\n";
  }
  std::string expected;
  for (std::size_t at = 0; at < 10000; at += 42) {
    expected += bytes.substr(at, std::min<std::size_t>(40, 10000 - at)) + "\n";
  }
  EXPECT_EQ(got, expected);
}

TEST(FileWindowsTest, FileThatGrowsIsReadToItsNewEnd) {
  const std::string first = Lines(std::size_t{3} * 4096);
  const std::string more = "appended while read\r\n";
  const ScratchFile file(first);
  TextReader reader(std::make_unique<FdSource>(file.OpenForReading(), true, "test file", 4096),
                    4096);
  std::string got;
  got += reader.ReadLine() + "\n";
  file.Write(more);
  while (!reader.AtEnd()) {
    got += reader.ReadLine() + "\n";
  }
  TextReader whole(std::make_unique<vh::testing::CopiedSource>(first + more), 1);
  EXPECT_EQ(got + "end", Transcript(whole));
}

// Offsets past 2 GiB and 4 GiB, beyond 32 bits signed and unsigned: a
// line across such an offset, where a window of one page ends, reads as it
// stands. The file is sparse: only the pages at the offset are written.
class FileWindowsPastTest : public ::testing::TestWithParam<int> {};

TEST_P(FileWindowsPastTest, ALineAcrossTheOffsetReadsAsItStands) {
  const off_t edge = off_t{1} << GetParam();
  if (edge >= off_t{1} << 32 && !vh::testing::EmulatorMapsPastFourGiB()) {
    GTEST_SKIP() << vh::testing::kNoMapsPastFourGiBUnderEmulation;
  }
  const std::string lines = "10:00 A LINE ACROSS THE OFFSET\r\n10:01 THE LINE AFTER IT\r\n";
  const ScratchFile file("");
  file.WriteAt(edge - 10, lines);
  constexpr off_t kFrom = off_t{3} * 4096;
  EXPECT_EQ(ReadFd(file.OpenForReading(edge - kFrom), 4096, 65536),
            Copied(std::string(kFrom - 10, '\0') + lines));
}

INSTANTIATE_TEST_SUITE_P(OfASparseFile,
                         FileWindowsPastTest,
                         ::testing::Values(31, 32),
                         [](const ::testing::TestParamInfo<int>& offset) {
                           return offset.param == 31 ? std::string("TwoGiB") : "FourGiB";
                         });

TEST(FileWindowsTest, NoWindowIsLargerThanTheLargestWindow) {
  const ScratchFile file("");
  file.Truncate(static_cast<off_t>(kLargestWindow) + 4096);
  const int fd = file.OpenForReading();
  {
    FileWindows windows(fd, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(windows.Next()->size(), kLargestWindow);
    EXPECT_EQ(windows.Next()->size(), 4096u);
    EXPECT_EQ(windows.Next()->size(), 0u);
  }
  ::close(fd);
}

TEST(FileWindowsTest, ABigFileStaysOutOfResidentMemory) {
  // Each window is unmapped when the next is lent: reading 48 MB keeps
  // about one window of it resident, not the file.
  const ScratchFile file("");
  const std::string chunk = Lines(std::size_t{42} * 25000);
  for (int i = 0; i < 48; ++i) {
    file.Write(chunk);
  }
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  TextReader reader(std::make_unique<FdSource>(file.OpenForReading(), true, "test file"));
  std::size_t lines = 0;
  str::Text line;  // one line's storage for all (a sanitizer keeps freed memory)
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    ++lines;
  }
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(lines, 48u * 25000);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "KB more at the peak";
}

}  // namespace
}  // namespace vh::files
