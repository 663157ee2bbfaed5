// The temporary file a replacement is written to: nothing left behind by a
// writer that is killed, or else removed by the next writer, and never the
// file of a writer still at work.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replace_disk.h"
#include "platform/files/writing/replacement_file.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/text/run_error.h"
#include "support/temp_dir.h"

namespace vh::files {
namespace {

namespace fs = std::filesystem;

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Spit("HELLO1.BBS", "old"); }
  std::string operator/(const std::string& name) const { return temp_ / name; }
  void Spit(const std::string& name, const std::string& bytes) const { temp_.Write(name, bytes); }
  std::string Slurp(const std::string& name) const { return vh::testing::ReadFile(temp_ / name); }
  std::vector<std::string> Names() const { return vh::testing::ListDir(temp_.path()); }

  vh::testing::TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(ReplacementFileTest, StaleTemporariesAreRemovedAndNothingElse) {
  Spit(".HELLO1.BBS.dEad42", "left by a killed run");
  Spit(".HELLO1.BBS.Alive1", "a live writer's");
  Spit(".HELLO1.BBS.toolong", "not of the pattern");
  Spit(".HELLO1.BBS.ab-123", "not of the pattern");
  Spit(".OTHER.BBS.dEad42", "another file's");
  Spit("HELLO1.BBS.dEad42", "not hidden");
  fs::create_directory(*this / ".HELLO1.BBS.adir00");
  Spit(".HELLO1.BBS.shared", "readable by others: no writer's");
  Spit(".HELLO1.BBS.linked", "two names: no writer's");
  ASSERT_EQ(link((*this / ".HELLO1.BBS.linked").c_str(), (*this / "activity.log").c_str()), 0);
  for (const std::string name :
       {".HELLO1.BBS.dEad42", ".HELLO1.BBS.Alive1", ".HELLO1.BBS.linked"}) {
    ASSERT_EQ(chmod((*this / name).c_str(), 0600), 0);
  }
  ASSERT_EQ(chmod((*this / ".HELLO1.BBS.shared").c_str(), 0644), 0);
  std::vector<std::string> kept = {
      ".HELLO1.BBS.Alive1", ".HELLO1.BBS.ab-123",  ".HELLO1.BBS.adir00", ".HELLO1.BBS.linked",
      ".HELLO1.BBS.shared", ".HELLO1.BBS.toolong", ".OTHER.BBS.dEad42",  "HELLO1.BBS",
      "HELLO1.BBS.dEad42",  "activity.log"};
  if (geteuid() == 0) {
    // Another user's file of the pattern is theirs to clean up.
    Spit(".HELLO1.BBS.theirs", "another user's");
    ASSERT_EQ(chown((*this / ".HELLO1.BBS.theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((*this / ".HELLO1.BBS.theirs").c_str(), 0600), 0);
    kept.push_back(".HELLO1.BBS.theirs");
    std::sort(kept.begin(), kept.end());
  }
  // A writer at work holds its file locked (another open file description
  // of this very process conflicts just as another process would).
  UniqueFd live(open((*this / ".HELLO1.BBS.Alive1").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(live.get(), LOCK_EX), 0);
  UniqueFd dir(open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  RemoveStaleTemporaries(dir.get(), "HELLO1.BBS");
  EXPECT_EQ(Names(), kept);
}

TEST_F(ReplacementFileTest, KilledWriterLeavesNothingOrWhatTheNextWriterRemoves) {
  for (const bool unnamed : {true, false}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin", {.unnamed_temporary = unnamed});
      writer.Write(std::string(300000, 'x'));  // some blocks are on the disk
      const char done = 1;
      (void)!write(ready[1], &done, 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(Slurp("HELLO1.BBS"), "old");
    EXPECT_EQ(Names().size(), unnamed ? 1u : 2u) << "unnamed: " << unnamed;

    ReplacingWriter next(*this / "HELLO1.BBS", "bulletin", {.unnamed_temporary = unnamed});
    next.Write("new");
    next.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"HELLO1.BBS"}) << "unnamed: " << unnamed;
    Spit("HELLO1.BBS", "old");
  }
}

TEST_F(ReplacementFileTest, WritersAtWorkTogetherEachLeaveAWholeFile) {
  ASSERT_EQ(chmod((*this / "HELLO1.BBS").c_str(), 0640), 0);
  for (const bool unnamed : {true, false}) {
    // The second writer starts while the first is at work: its clean-up
    // must take the first one's file for a live one.
    ReplacingWriter first(*this / "HELLO1.BBS", "bulletin", {.unnamed_temporary = unnamed});
    first.Write(std::string(100000, '1'));
    ReplacingWriter second(*this / "HELLO1.BBS", "bulletin", {.unnamed_temporary = unnamed});
    second.Write(std::string(100000, '2'));
    first.Write("1");
    first.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), std::string(100001, '1')) << "unnamed: " << unnamed;
    second.Write("2");
    second.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), std::string(100001, '2')) << "unnamed: " << unnamed;
    EXPECT_EQ(Names(), std::vector<std::string>{"HELLO1.BBS"}) << "unnamed: " << unnamed;
    struct stat info {};
    ASSERT_EQ(stat((*this / "HELLO1.BBS").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "unnamed: " << unnamed;
  }
}

// The file system, with a record of each operation a replacement makes
// and the descriptor it was made on, and any of them failing on request.
class RecordingDisk : public ReplaceDisk {
 public:
  struct Step {
    std::string operation;
    int fd;
    bool operator==(const Step&) const = default;
  };

  explicit RecordingDisk(std::map<std::string, int> failures = {})
      : failures_(std::move(failures)) {}

  OpenedFile OpenUnnamed(int dir) override {
    if (const int error = Take("open unnamed", -1); error != 0) {
      return {UniqueFd(), error};
    }
    OpenedFile opened = real_.OpenUnnamed(dir);
    steps_.back().fd = opened.fd.get();
    return opened;
  }
  OpenedFile CreateNamed(int dir, const std::string& name) override {
    if (const int error = Take("create named", -1); error != 0) {
      return {UniqueFd(), error};
    }
    OpenedFile opened = real_.CreateNamed(dir, name);
    steps_.back().fd = opened.fd.get();
    return opened;
  }
  int Write(int fd, std::string_view bytes) override {
    return Or(Take("write", fd), [&] { return real_.Write(fd, bytes); });
  }
  int Sync(int fd) override {
    return Or(Take("sync", fd), [&] { return real_.Sync(fd); });
  }
  int Link(int fd, int dir, const std::string& name) override {
    return Or(Take("link", fd), [&] { return real_.Link(fd, dir, name); });
  }
  int Rename(int dir, const std::string& from, const std::string& to) override {
    return Or(Take("rename", -1), [&] { return real_.Rename(dir, from, to); });
  }

  const std::vector<Step>& steps() const { return steps_; }

 private:
  // Records the step; the errno it is to fail with, or 0.
  int Take(const std::string& operation, int fd) {
    steps_.push_back({operation, fd});
    const auto failure = failures_.find(operation);
    return failure == failures_.end() ? 0 : failure->second;
  }
  template <typename Real>
  static int Or(int failure, Real real) {
    return failure != 0 ? failure : real();
  }

  ReplaceDisk& real_ = RealReplaceDisk();
  std::map<std::string, int> failures_;
  std::vector<Step> steps_;
};

// What callers see next is on the disk before the old file goes: the new
// bytes are synced, on the very file written, before it is linked in and
// renamed over the old one.
TEST_F(ReplacementFileTest, NewFileIsWrittenSyncedThenPutInPlace) {
  const struct {
    bool unnamed;
    std::vector<std::string> operations;
  } kCases[] = {
      {true, {"open unnamed", "write", "sync", "link", "rename"}},
      {false, {"create named", "write", "sync", "rename"}},
  };
  for (const auto& c : kCases) {
    RecordingDisk disk;
    ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin",
                           {.unnamed_temporary = c.unnamed, .disk = &disk});
    writer.Write("new");
    writer.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), "new");
    std::vector<std::string> operations;
    for (const auto& step : disk.steps()) {
      operations.push_back(step.operation);
    }
    EXPECT_EQ(operations, c.operations) << "unnamed: " << c.unnamed;
    ASSERT_GE(disk.steps().size(), 3u);
    const int file = disk.steps()[0].fd;
    EXPECT_GE(file, 0);
    EXPECT_EQ(disk.steps()[1].fd, file) << "written to the file opened";
    EXPECT_EQ(disk.steps()[2].fd, file) << "the file written is the one synced";
    Spit("HELLO1.BBS", "old");
  }
}

// Any step that fails leaves the old file as it was and nothing beside
// it, with the cause in the error; a file system that cannot sync at all
// is no failure.
TEST_F(ReplacementFileTest, FailedStepKeepsTheOldFile) {
  const struct {
    const char* operation;
    int error;
    bool unnamed;
    ErrorKind kind;
  } kCases[] = {
      {"write", ENOSPC, true, ErrorKind::kDiskFull},
      {"sync", EIO, true, ErrorKind::kIoFailed},
      {"sync", EIO, false, ErrorKind::kIoFailed},
      {"sync", EDQUOT, false, ErrorKind::kDiskFull},
      {"link", EIO, true, ErrorKind::kIoFailed},
      {"rename", EIO, true, ErrorKind::kIoFailed},
      {"rename", EIO, false, ErrorKind::kIoFailed},
      {"create named", EACCES, false, ErrorKind::kCannotAccess},
  };
  for (const auto& c : kCases) {
    const std::string what =
        std::string(c.operation) + " fails, unnamed: " + (c.unnamed ? "yes" : "no");
    RecordingDisk disk({{c.operation, c.error}});
    try {
      ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin",
                             {.unnamed_temporary = c.unnamed, .disk = &disk});
      writer.Write("new");
      writer.Commit();
      ADD_FAILURE() << what << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), c.kind) << what;
      EXPECT_EQ(std::string(error.what()), "cannot write bulletin \"" + (*this / "HELLO1.BBS") +
                                               "\": " + std::strerror(c.error))
          << what;
    }
    EXPECT_EQ(Slurp("HELLO1.BBS"), "old") << what;
    EXPECT_EQ(Names(), std::vector<std::string>{"HELLO1.BBS"}) << what;
  }
  for (const int cannot_sync : {EINVAL, EROFS}) {
    RecordingDisk disk({{"sync", cannot_sync}});
    ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin", {.disk = &disk});
    writer.Write("new");
    writer.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), "new") << std::strerror(cannot_sync);
    Spit("HELLO1.BBS", "old");
  }
}

}  // namespace
}  // namespace vh::files
