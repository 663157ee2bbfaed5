// Work done in a child process that has become another user.
#include "platform/system/run_as_user.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace vh::system {
namespace {

constexpr unsigned kNobody = 65534;

// What the child finds itself to be, one line of words.
std::string WhoAmI() {
  uid_t uid[3] = {};  // real, effective, saved
  gid_t gid[3] = {};
  getresuid(&uid[0], &uid[1], &uid[2]);
  getresgid(&gid[0], &gid[1], &gid[2]);
  gid_t groups[8];
  const int count = getgroups(8, groups);
  std::string who = "uid " + std::to_string(uid[0]) + " " + std::to_string(uid[1]) + " " +
                    std::to_string(uid[2]) + " gid " + std::to_string(gid[0]) + " " +
                    std::to_string(gid[1]) + " " + std::to_string(gid[2]) + " groups";
  for (int i = 0; i < count; ++i) {
    who += " " + std::to_string(groups[i]);
  }
  who += prctl(PR_GET_DUMPABLE) == 0 ? " not dumpable" : " dumpable";
  return who;
}

std::string OpenDescriptors() {
  std::string fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    fds += entry.path().filename().string() + " ";
  }
  return fds;
}

TEST(RunAsUserTest, TheChildBecomesTheUserForGood) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to become another user";
  }
  testing::TempDir dir;
  const std::string secret = dir.Write("secret", "root's");
  const UserCredentials nobody{.uid = kNobody, .gid = kNobody, .groups = {kNobody, 100}};
  const ChildReply reply = RunAsUser(nobody, [&] {
    std::string seen = WhoAmI();
    seen += std::ifstream(secret) ? ", reads root's file" : ", cannot read root's file";
    seen += setuid(0) == 0 ? ", had root back" : ", cannot have root back";
    return seen;
  });
  EXPECT_EQ(reply.end, ChildReply::End::kDone) << reply.text;
  EXPECT_EQ(reply.text,
            "uid 65534 65534 65534 gid 65534 65534 65534 groups 100 65534 not dumpable, cannot "
            "read root's file, cannot have root back");
  EXPECT_EQ(getuid(), 0u);
}

TEST(RunAsUserTest, OnlyRootBecomesAnotherUser) {
  const UserCredentials self{.uid = getuid(), .gid = getgid(), .groups = {}};
  ChildReply reply = RunAsUser(self, [] { return std::string("here"); });
  EXPECT_EQ(reply.end, ChildReply::End::kDone) << reply.text;
  EXPECT_EQ(reply.text, "here");
  if (geteuid() == 0) {
    return;  // root becomes anyone
  }
  reply = RunAsUser({.uid = 0, .gid = 0, .groups = {}}, [] { return std::string("root"); });
  EXPECT_EQ(reply.end, ChildReply::End::kRefused);
  EXPECT_EQ(reply.text, "becoming user 0 needs root");
}

// The child's own doings stay its own, and the parent is told plainly how
// a child that did not answer ended.
TEST(RunAsUserTest, ChildrenAreBoundedAndTheirEndsTold) {
  const UserCredentials self{.uid = getuid(), .gid = getgid(), .groups = {}};
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* what;
    std::function<std::string()> work;
    ChildReply::End end;
    std::string text;  // or its start, ending in "*"
  } kCases[] = {
      {"what the child may see",
       [] {
         EXPECT_EQ(chdir("/"), 0);
         return OpenDescriptors();
       },
       ChildReply::End::kDone, "0 1 2 3 4 "},  // 4: the directory being listed
      {"a throw", []() -> std::string { throw std::runtime_error("the board is gone"); },
       ChildReply::End::kRefused, "the board is gone"},
      {"too long a reply", [] { return std::string(100, 'x'); }, ChildReply::End::kTooLong, ""},
      {"too slow",
       [] {
         std::this_thread::sleep_for(std::chrono::seconds(5));
         return std::string("late");
       },
       ChildReply::End::kTimedOut, ""},
      {"a crash", []() -> std::string { std::abort(); }, ChildReply::End::kFailed,
       "was killed by signal 6"},
      {"an exit", []() -> std::string { _exit(9); }, ChildReply::End::kFailed,
       "ended with status 9"},
  };
  for (const auto& c : kCases) {
    const ChildReply reply =
        RunAsUser(self, c.work, {.max_reply = 64, .timeout = std::chrono::milliseconds(300)});
    EXPECT_EQ(reply.end, c.end) << c.what << ": " << reply.text;
    EXPECT_EQ(reply.text, c.text) << c.what;
    EXPECT_EQ(std::filesystem::current_path().string(), cwd) << c.what;
  }
}

}  // namespace
}  // namespace vh::system
