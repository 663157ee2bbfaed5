// The only way the tests signal a process: a number that is not the one
// meant (0, which would signal the test runner's whole process group, a
// process gone, someone else's) is never signalled.
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/tmux_session.h"

namespace vh::test {
namespace {

// A child that waits to be signalled.
pid_t StartPausingChild() {
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  return child;
}

TEST(OwnProcessTest, OnlyALiveChildOfTheGivenParentIsHeld) {
  const pid_t child = StartPausingChild();
  ASSERT_GT(child, 0);
  const struct {
    const char* what;
    pid_t parent;
    pid_t pid;
  } kRefused[] = {
      {"pid 0, the caller's process group", getpid(), 0},
      {"pid 1", getpid(), 1},
      {"a negative pid, a process group", getpid(), -child},
      {"the test itself, not its child", getpid(), getpid()},
      {"a child, but of another parent", getppid(), child},
  };
  for (const auto& c : kRefused) {
    EXPECT_FALSE(OwnProcess::ChildOf(c.parent, c.pid)) << c.what;
  }
  EXPECT_FALSE(OwnProcess::ChildOf(getpid(), child, "/nonexistent/program")) << "another program";

  std::optional<OwnProcess> held = OwnProcess::ChildOf(getpid(), child);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->Running());
  EXPECT_TRUE(held->Signal(SIGTERM));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(held->Running());
  EXPECT_FALSE(held->Signal(SIGTERM)) << "a signal to a process that has ended reaches nobody";
  EXPECT_FALSE(OwnProcess::ChildOf(getpid(), child)) << "gone";
}

TEST(OwnProcessTest, ThePaneProgramIsFoundWhileItRunsAndNeverOnceItHasGone) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::string sleep = "/bin/sleep";
  TmuxSession tmux(sleep + " 30");
  std::optional<OwnProcess> program;
  ASSERT_TRUE(WaitUntil([&] { return (program = tmux.PaneProgram(sleep)).has_value(); }));
  EXPECT_TRUE(tmux.PaneShell());
  ASSERT_TRUE(program->Signal(SIGTERM));
  EXPECT_EQ(tmux.WaitForExit(10000), 128 + SIGTERM);
  // The pane's shell now reads the terminal itself (to keep the pane), with
  // no child: the program that has ended is not found again.
  EXPECT_FALSE(tmux.PaneProgram(sleep));
}

}  // namespace
}  // namespace vh::test
