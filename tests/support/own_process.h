#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vh::test {

/// A process a test started, held by a pidfd: a signal sent through it
/// reaches that process or, once it has ended, nothing, never another
/// process that has taken its number meanwhile, nor a process group.
/// Found only after checking that it is the child it should be, so a
/// test never signals a pid it has not made sure of (not 0, which would
/// be the test's own process group and the test runner with it).
class OwnProcess {
 public:
  /// Process `pid` when it is alive, a child of `parent`, and (unless
  /// `executable` is empty) runs the program at that path; nullopt
  /// otherwise, also for a pid below 2.
  static std::optional<OwnProcess> ChildOf(pid_t parent,
                                           pid_t pid,
                                           const std::string& executable = "");
  /// The only child of `parent` that runs `executable` (see ChildOf), or
  /// nullopt when there is none.
  static std::optional<OwnProcess> OnlyChildRunning(pid_t parent, const std::string& executable);

  OwnProcess(OwnProcess&& other) noexcept;
  OwnProcess& operator=(OwnProcess&& other) noexcept;
  OwnProcess(const OwnProcess&) = delete;
  OwnProcess& operator=(const OwnProcess&) = delete;
  ~OwnProcess();

  pid_t pid() const { return pid_; }
  /// Sends the signal; false when the process has ended (or the signal
  /// could not be sent).
  bool Signal(int signal_number) const;
  /// True while the process has not ended.
  bool Running() const;

 private:
  OwnProcess(int pidfd, pid_t pid) : pidfd_(pidfd), pid_(pid) {}

  int pidfd_ = -1;
  pid_t pid_ = 0;
};

}  // namespace vh::test
