/*
 * Runs a piece of work in a forked child that has become another user, and brings its text back
 * through a pipe. RunAsUser forks; ChildMain cuts the child off from the parent's descriptors,
 * calls BecomeUser, runs the work, writes the text and exits with a status that says what the text
 * is. Meanwhile the parent collects the text in ReadReply under a time and a size limit, then
 * ReplyOf combines it with the wait status. The child must give up its rights before the work
 * starts, and BecomeUser throws if the change cannot be confirmed.
 */
#include "platform/system/run_as_user.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/failure/caught_failure.h"
#include "platform/system/process.h"

namespace vh::system {
namespace {

// How the child tells the parent what its text is.
constexpr int kChildDone = 0;
// Tells ReplyOf that the text is a cause and not a result; a status other than this and kChildDone
// counts as a failed child.
constexpr int kChildRefused = 3;
// The pipe's end in the child, after the descriptors of ours are closed.
constexpr int kReplyFd = 3;

// Reads errno, so it must directly follow the call that failed.
[[noreturn]] void FailStep(const std::string& step) {
  throw std::runtime_error(step + ": " + std::strerror(errno));
}

[[noreturn]] void FailCheck(const std::string& what) {
  throw std::runtime_error(what);
}

std::vector<gid_t> SortedGroups(std::vector<gid_t> groups) {
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

std::vector<gid_t> CurrentGroups() {
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0 && ::getgroups(count, groups.data()) != count) {
    FailStep("getgroups");
  }
  return groups;
}

// Compares the ids the kernel reports with those wanted, rather than rely on the return values of
// the set calls. All three of each kind must match, because a leftover saved id would let the
// process switch back.
void CheckBecame(const UserCredentials& user, bool groups_set) {
  uid_t uids[3] = {};  // real, effective, saved
  gid_t gids[3] = {};
  if (::getresuid(&uids[0], &uids[1], &uids[2]) != 0 ||
      ::getresgid(&gids[0], &gids[1], &gids[2]) != 0) {
    FailStep("getresuid");
  }
  if (!std::ranges::all_of(uids, [&](uid_t id) { return id == user.uid; }) ||
      !std::ranges::all_of(gids, [&](gid_t id) { return id == user.gid; })) {
    FailCheck("the user and group ids are not user " + std::to_string(user.uid) + "'s");
  }
  if (groups_set) {
    std::vector<gid_t> wanted(user.groups.begin(), user.groups.end());
    // getgroups may or may not list the effective group, so the user's gid is added to both sides.
    // For gid 100 and groups 27 and 4, both sort to 4, 27, 100.
    wanted.push_back(user.gid);
    std::vector<gid_t> have = CurrentGroups();
    have.push_back(user.gid);
    if (SortedGroups(have) != SortedGroups(wanted)) {
      FailCheck("the groups are not user " + std::to_string(user.uid) + "'s");
    }
  }
  // Tries to take root back, and a success is the error. The -1 arguments leave the real and saved
  // ids alone.
  if (user.uid != 0 && (::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0 ||
                        ::setresgid(static_cast<gid_t>(-1), 0, static_cast<gid_t>(-1)) == 0)) {
    FailCheck("root could be had back after becoming user " + std::to_string(user.uid));
  }
}

// The child's side: becomes the user, does the work, writes its text.
[[noreturn]] void ChildMain(const UserCredentials& user,
                            const std::function<std::string()>& work,
                            int reply_fd) {
  // Stays refused until the work has returned, so a failure in the set-up, in BecomeUser or in the
  // work itself is reported the same way, with its cause as the text.
  int status = kChildRefused;
  std::string text;
  try {
    // Only the pipe and standard error stay open: nothing of the parent's
    // reaches the user.
    if (reply_fd != kReplyFd) {
      // Replaces whatever the parent had open at this number, so that one range starting just
      // above it covers the rest.
      if (::dup2(reply_fd, kReplyFd) < 0) {
        FailStep("dup2");
      }
      ::close(reply_fd);
    }
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
      FailStep("/dev/null");
    }
    ::close_range(kReplyFd + 1, ~0U, 0);
    // Must come before the parent-death signal is set, since Linux clears that setting when the
    // effective ids change.
    BecomeUser(user);
    // Killed with the parent, rather than left running as the user.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    text = work();
    status = kChildDone;
  } catch (...) {
    try {
      text = CaughtFailure().cause;
    } catch (...) {
      text = "the work ended on an unknown error";
    }
  }
  // A pipe may accept less than was offered, so the loop goes on from what was written. The child
  // then leaves by _exit, which runs none of the exit handlers and flushes none of the stdio
  // buffers it inherited.
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(kReplyFd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::_exit(status);
}

// Owns the child process: when it goes out of scope, by a return or an exception, a child not yet
// waited for is killed and reaped.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Kills the child (ours, by its id) and reaps it.
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  // Waits for the child to end; returns its wait status.
  int Wait() {
    int status = 0;
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the id may be given to another process; -1 keeps a later Kill from signalling
    // that one.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    return "was killed by signal " + std::to_string(WTERMSIG(status));
  }
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

void BecomeUser(const UserCredentials& user) {
  const bool root = ::geteuid() == 0;
  // Without root nothing can be changed, so this passes just when the process is that user
  // already. The supplementary groups are left as they are and not checked.
  if (!root) {
    if (user.uid != ::getuid() || user.uid != ::geteuid() || user.gid != ::getgid() ||
        user.gid != ::getegid()) {
      FailCheck("becoming user " + std::to_string(user.uid) + " needs root");
    }
    CheckBecame(user, false);
    ::prctl(PR_SET_DUMPABLE, 0);
    return;
  }
  // The order matters: groups, then group id, then user id. Giving up user 0 first would take away
  // the right to make the other two changes.
  const std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
  if (::setgroups(groups.size(), groups.data()) != 0) {
    FailStep("setgroups");
  }
  if (::setresgid(user.gid, user.gid, user.gid) != 0) {
    FailStep("setresgid");
  }
  if (::setresuid(user.uid, user.uid, user.uid) != 0) {
    FailStep("setresuid");
  }
  CheckBecame(user, true);
  // Comes last because a change of the effective ids resets this flag. While it is off, other
  // processes of the same user cannot attach with ptrace.
  if (::prctl(PR_SET_DUMPABLE, 0) != 0) {
    FailStep("prctl(PR_SET_DUMPABLE)");
  }
}

namespace {

// Reads the child's reply into `text` until the child closes its end.
// Nothing then; the reply to give instead when the time runs out, the
// reply grows past its bound or the pipe cannot be read. A signal that
// asks the program to stop kills the child and is thrown.
std::optional<ChildReply> ReadReply(int read_end,
                                    Child& child,
                                    const ChildLimits& limits,
                                    std::string& text) {
  // The steady clock keeps the limit right when the system time is set.
  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return ChildReply{.end = ChildReply::End::kTimedOut, .text = {}};
    }
    pollfd ready{.fd = read_end, .events = POLLIN, .revents = 0};
    // Waits at most a second at a time, so a signal that arrives just before poll, and so does not
    // interrupt it, is still noticed soon.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (polled < 0 && errno != EINTR) {
      return ChildReply{.end = ChildReply::End::kFailed,
                        .text = std::string("could not be read: ") + std::strerror(errno)};
    }
    if (PendingSignal() != 0) {
      child.Kill();
      ThrowIfInterrupted();
    }
    if (polled <= 0) {
      continue;
    }
    const ssize_t n = ::read(read_end, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (n < 0) {
      return ChildReply{.end = ChildReply::End::kFailed,
                        .text = std::string("could not be read: ") + std::strerror(errno)};
    }
    if (n == 0) {
      return std::nullopt;
    }
    // Checked before appending, so text never exceeds the bound. With max_reply at 10000, 8192
    // bytes and then 1808 are accepted; one byte more ends in kTooLong.
    if (text.size() + static_cast<std::size_t>(n) > limits.max_reply) {
      return ChildReply{.end = ChildReply::End::kTooLong, .text = {}};
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The reply of a child that ended with `status` after it wrote `text`.
ChildReply ReplyOf(int status, std::string text) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildDone) {
    return {.end = ChildReply::End::kDone, .text = std::move(text)};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildRefused) {
    return {.end = ChildReply::End::kRefused, .text = std::move(text)};
  }
  // What the child wrote is dropped here, as it may be incomplete; the text becomes, for example,
  // "was killed by signal 9".
  return {.end = ChildReply::End::kFailed, .text = HowItEnded(status)};
}

}  // namespace

ChildReply RunAsUser(const UserCredentials& user,
                     const std::function<std::string()>& work,
                     const ChildLimits& limits) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return {.end = ChildReply::End::kFailed,
            .text = std::string("could not be started: ") + std::strerror(errno)};
  }
  // Both processes now hold both ends. The parent must close its write end, or ReadReply would
  // never see the end of the reply.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    ChildMain(user, work, ends[1]);
  }
  ::close(ends[1]);
  const int read_end = ends[0];
  if (pid < 0) {
    const int error = errno;
    ::close(read_end);
    return {.end = ChildReply::End::kFailed,
            .text = std::string("could not be started: ") + std::strerror(error)};
  }
  Child child(pid);
  // Declared after child and so destroyed before it: the pipe is closed first, then a child still
  // running is killed.
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { ::close(fd); }
  } close_at_end{read_end};
  std::string text;
  // Covers a timeout, an overlong reply and a read error; the return destroys child, which stops
  // the work.
  if (std::optional<ChildReply> cut_short = ReadReply(read_end, child, limits, text)) {
    return std::move(*cut_short);
  }
  return ReplyOf(child.Wait(), std::move(text));
}

}  // namespace vh::system
