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
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replace_disk.h"
#include "platform/files/writing/replacement_file.h"
#include "platform/files/writing/replacing_writer.h"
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
  // An old file's second name, left by a run killed while it replaced
  // files together, has the old file's mode; a live run holds its locked.
  Spit(".HELLO1.BBS.old.dEad42", "an old bulletin");
  Spit(".HELLO1.BBS.old.Alive2", "an old bulletin still kept");
  ASSERT_EQ(link((*this / ".HELLO1.BBS.linked").c_str(), (*this / "activity.log").c_str()), 0);
  for (const std::string name :
       {".HELLO1.BBS.dEad42", ".HELLO1.BBS.Alive1", ".HELLO1.BBS.linked"}) {
    ASSERT_EQ(chmod((*this / name).c_str(), 0600), 0);
  }
  ASSERT_EQ(chmod((*this / ".HELLO1.BBS.shared").c_str(), 0644), 0);
  std::vector<std::string> kept = {".HELLO1.BBS.Alive1",
                                   ".HELLO1.BBS.ab-123",
                                   ".HELLO1.BBS.adir00",
                                   ".HELLO1.BBS.linked",
                                   ".HELLO1.BBS.old.Alive2",
                                   ".HELLO1.BBS.shared",
                                   ".HELLO1.BBS.toolong",
                                   ".OTHER.BBS.dEad42",
                                   "HELLO1.BBS",
                                   "HELLO1.BBS.dEad42",
                                   "activity.log"};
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
  UniqueFd kept_live(open((*this / ".HELLO1.BBS.old.Alive2").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(kept_live.get(), LOCK_EX), 0);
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

  // `failures`: an operation ("rename") fails every time, one with its
  // number ("rename 3") the n-th time only.
  explicit RecordingDisk(std::map<std::string, int> failures = {})
      : failures_(std::move(failures)) {}

  OpenedFile OpenUnnamed(int dir) override {
    if (const int error = Take("open unnamed", -1); error != 0) {
      return {UniqueFd(), error};
    }
    OpenedFile opened = real_.OpenUnnamed(dir);
    SetLastFd(opened.fd.get());
    return opened;
  }
  OpenedFile CreateNamed(int dir, const std::string& name) override {
    if (const int error = Take("create named", -1); error != 0) {
      return {UniqueFd(), error};
    }
    OpenedFile opened = real_.CreateNamed(dir, name);
    SetLastFd(opened.fd.get());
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
  int SyncDirectory(int dir) override {
    return Or(Take("sync directory", dir), [&] { return real_.SyncDirectory(dir); });
  }
  int LinkName(int dir, const std::string& name, const std::string& second) override {
    return Or(Take("link name", -1), [&] { return real_.LinkName(dir, name, second); });
  }
  int Remove(int dir, const std::string& name) override {
    return Or(Take("remove", -1), [&] { return real_.Remove(dir, name); });
  }

  std::vector<Step> steps() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
  }
  std::vector<std::string> operations() const {
    std::vector<std::string> names;
    for (const Step& step : steps()) {
      names.push_back(step.operation);
    }
    return names;
  }

 private:
  // Records the step; the errno it is to fail with, or 0. Files replaced
  // together are synced on threads of their own.
  int Take(const std::string& operation, int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    steps_.push_back({operation, fd});
    const int count = ++counts_[operation];
    for (const std::string& key : {operation, operation + " " + std::to_string(count)}) {
      if (const auto failure = failures_.find(key); failure != failures_.end()) {
        return failure->second;
      }
    }
    return 0;
  }
  void SetLastFd(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    steps_.back().fd = fd;
  }
  template <typename Real>
  static int Or(int failure, Real real) {
    return failure != 0 ? failure : real();
  }

  ReplaceDisk& real_ = RealReplaceDisk();
  std::map<std::string, int> failures_;
  mutable std::mutex mutex_;
  std::vector<Step> steps_;
  std::map<std::string, int> counts_;
};

// What callers see next is on the disk before the old file goes: the new
// bytes are synced, on the very file written, before it is linked in and
// renamed over the old one, and the directory is synced after the rename,
// so a power cut cannot take back a file reported as written.
TEST_F(ReplacementFileTest, NewFileIsWrittenSyncedThenPutInPlace) {
  const struct {
    bool unnamed;
    std::vector<std::string> operations;
  } kCases[] = {
      {true, {"open unnamed", "write", "sync", "link", "rename", "sync directory"}},
      {false, {"create named", "write", "sync", "rename", "sync directory"}},
  };
  for (const auto& c : kCases) {
    RecordingDisk disk;
    ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin",
                           {.unnamed_temporary = c.unnamed, .disk = &disk});
    writer.Write("new");
    writer.Commit();
    EXPECT_EQ(Slurp("HELLO1.BBS"), "new");
    EXPECT_EQ(disk.operations(), c.operations) << "unnamed: " << c.unnamed;
    const std::vector<RecordingDisk::Step> steps = disk.steps();
    ASSERT_GE(steps.size(), 4u);
    const int file = steps[0].fd;
    EXPECT_GE(file, 0);
    EXPECT_EQ(steps[1].fd, file) << "written to the file opened";
    EXPECT_EQ(steps[2].fd, file) << "the file written is the one synced";
    struct stat synced {};
    ASSERT_EQ(fstat(steps.back().fd, &synced), 0) << "the directory is still open";
    struct stat dir {};
    ASSERT_EQ(stat(dir_.c_str(), &dir), 0);
    EXPECT_TRUE(synced.st_dev == dir.st_dev && synced.st_ino == dir.st_ino)
        << "the file's own directory is synced";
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
  for (const char* sync : {"sync", "sync directory"}) {
    for (const int cannot_sync : {EINVAL, EROFS}) {
      RecordingDisk disk({{sync, cannot_sync}});
      ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin", {.disk = &disk});
      writer.Write("new");
      writer.Commit();
      EXPECT_EQ(Slurp("HELLO1.BBS"), "new") << sync << ": " << std::strerror(cannot_sync);
      Spit("HELLO1.BBS", "old");
    }
  }
  // A directory that cannot be synced: the new file is in place, but the
  // run does not say it is written.
  RecordingDisk disk({{"sync directory", EIO}});
  ReplacingWriter writer(*this / "HELLO1.BBS", "bulletin", {.disk = &disk});
  writer.Write("new");
  try {
    writer.Commit();
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kIoFailed);
    EXPECT_EQ(std::string(error.what()),
              "cannot write bulletin \"" + (*this / "HELLO1.BBS") + "\": " + std::strerror(EIO));
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"HELLO1.BBS"});
}

// Files committed together replace their old ones all or not at all: a
// rename that fails puts back what the renames before it replaced, and no
// second name or temporary file is left. An old file that cannot have a
// second name is replaced after those that can, and the error says which
// old file could not come back.
TEST_F(ReplacementFileTest, FilesCommittedTogetherAreReplacedAllOrNone) {
  const std::string a = *this / "A.BBS";
  const std::string b = *this / "B.BBS";
  const std::string c = *this / "C.BBS";  // new
  const auto cause = [](const std::string& role, const std::string& path, int error) {
    return "cannot write " + role + " \"" + path + "\": " + std::strerror(error);
  };
  const struct {
    const char* what;
    std::map<std::string, int> failures;
    std::string error;  // empty: all are replaced
  } kCases[] = {
      {"all replaced", {}, ""},
      {"the last rename fails", {{"rename 3", EIO}}, cause("C", c, EIO) + " (nothing is replaced)"},
      {"the second rename fails",
       {{"rename 2", EIO}},
       cause("B", b, EIO) + " (nothing is replaced)"},
      {"a sync fails", {{"sync", EIO}}, cause("A", a, EIO)},
      // C, which had no old file, goes first; B's rename, the last, fails;
      // A cannot be put back, C is removed again.
      {"no second names",
       {{"link name", EPERM}, {"rename 3", EIO}},
       cause("B", b, EIO) + "; A \"" + a +
           "\" is written, and its old file could not be put back: " + std::strerror(EPERM)},
  };
  for (const auto& k : kCases) {
    Spit("A.BBS", "old a");
    Spit("B.BBS", "old b");
    std::remove(c.c_str());
    RecordingDisk disk(k.failures);
    std::vector<std::unique_ptr<ReplacingWriter>> writers;
    for (const auto& [path, role] : {std::pair{a, "A"}, {b, "B"}, {c, "C"}}) {
      writers.push_back(
          std::make_unique<ReplacingWriter>(path, role, ReplaceOptions{.disk = &disk}));
      writers.back()->Write(std::string("new ") + role);
    }
    const std::vector<ReplacingWriter*> all = {writers[0].get(), writers[1].get(),
                                               writers[2].get()};
    try {
      CommitTogether(all);
      EXPECT_EQ(k.error, "") << k.what << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(std::string(error.what()), k.error) << k.what;
    }
    writers.clear();
    if (k.error.empty()) {
      EXPECT_EQ(Slurp("A.BBS") + Slurp("B.BBS") + Slurp("C.BBS"), "new Anew Bnew C") << k.what;
      const std::vector<std::string> ops = disk.operations();
      EXPECT_EQ(std::count(ops.begin(), ops.end(), "link name"), 2) << k.what;
      EXPECT_EQ(std::count(ops.begin(), ops.end(), "remove"), 2) << k.what;
      EXPECT_EQ(ops.back(), "sync directory") << "once, for the one directory";
      EXPECT_EQ(std::count(ops.begin(), ops.end(), "sync directory"), 1) << k.what;
      EXPECT_LT(std::find(ops.begin(), ops.end(), "link name") - ops.begin(),
                std::find(ops.begin(), ops.end(), "rename") - ops.begin())
          << "old files are kept before the first rename";
    } else if (k.failures.contains("link name")) {
      EXPECT_EQ(Slurp("A.BBS"), "new A") << k.what;
      EXPECT_EQ(Slurp("B.BBS"), "old b") << k.what;
      EXPECT_FALSE(vh::testing::Exists(c)) << k.what;
    } else {
      EXPECT_EQ(Slurp("A.BBS") + Slurp("B.BBS"), "old aold b") << k.what;
      EXPECT_FALSE(vh::testing::Exists(c)) << k.what;
    }
    std::vector<std::string> names = {"A.BBS", "B.BBS", "HELLO1.BBS"};
    if (k.error.empty()) {
      names.insert(names.begin() + 2, "C.BBS");
    }
    EXPECT_EQ(Names(), names) << k.what << ": no second name or temporary file is left";
  }
}

}  // namespace
}  // namespace vh::files
