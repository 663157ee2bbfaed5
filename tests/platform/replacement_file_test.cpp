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
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/replacement_file.h"
#include "platform/files/replacing_writer.h"
#include "platform/files/unique_fd.h"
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

}  // namespace
}  // namespace vh::files
