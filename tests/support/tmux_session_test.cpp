#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// A program in the pane that ignores the hangup its terminal's end sends.
const std::string kStubborn = "trap true HUP; /bin/sleep 1000";

TEST(TmuxSessionTest, ATerminalEndsWithItsSessionAndLeavesNothing) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  std::string dir;
  std::optional<OwnProcess> program;
  {
    TmuxSession tmux(kStubborn);
    ASSERT_TRUE(WaitUntil([&] { return (program = tmux.PaneProgram("/bin/sleep")).has_value(); }));
    dir = fs::path(tmux.Tmux({"display-message", "-p", "#{socket_path}"})).parent_path();
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_EQ(dir.find("/tmp/tmux-"), std::string::npos) << "a socket in tmux's shared directory";
  }
  EXPECT_FALSE(fs::exists(dir)) << dir;
  // Killed by the session's end; gone once its parent has reaped it, which a
  // busy machine may take a moment to do.
  EXPECT_TRUE(WaitUntil([&] { return !program->Running(); }, 5000))
      << "the pane's program outlived its session";
}

// A test killed half-way runs no destructor: the watcher ends its terminal.
TEST(TmuxSessionTest, ATerminalEndsWithAKilledTestAndLeavesNothing) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(report[0]);
    TmuxSession tmux(kStubborn);
    std::optional<OwnProcess> program;
    WaitUntil([&] { return (program = tmux.PaneProgram("/bin/sleep")).has_value(); });
    const std::string line =
        tmux.Tmux({"display-message", "-p", "#{socket_path} #{pid} #{pane_pid}"});
    if (write(report[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      _exit(1);
    }
    close(report[1]);
    pause();
    _exit(0);
  }
  close(report[1]);
  char buffer[4096] = {};
  const ssize_t got = read(report[0], buffer, sizeof buffer - 1);
  close(report[0]);
  char socket[4096] = {};
  int server = 0;
  int pane_pid = 0;
  ASSERT_GT(got, 0);
  ASSERT_EQ(std::sscanf(buffer, "%4095s %d %d", socket, &server, &pane_pid), 3) << buffer;
  const std::string dir = fs::path(socket).parent_path();
  // The pane's shell is the tmux server's child; found before the kill.
  const std::optional<OwnProcess> shell = OwnProcess::ChildOf(server, pane_pid);
  ASSERT_TRUE(shell) << "no pane shell " << pane_pid;

  kill(test, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(test, &status, 0), test);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(dir) && !shell->Running(); }, 5000))
      << "the killed test's terminal is still there: " << dir;
}

}  // namespace
}  // namespace vh::test
