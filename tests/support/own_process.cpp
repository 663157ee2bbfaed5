#include "support/own_process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "support/target_program.h"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// The parent's pid from /proc/PID/stat, whose second field (the command's
// name, in parentheses) may hold blanks and parentheses of its own.
pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) {
    return 0;
  }
  std::istringstream fields(stat.substr(name_end + 1));
  char state = 0;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// The system calls themselves: the C library's wrappers are not declared
// for C++ everywhere.
int PidfdOpen(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool PidfdSendSignal(int pidfd, int signal_number) {
  return syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0) == 0;
}

// Under an emulator the process runs the emulator, with the program among
// its arguments as ProgramWords puts it.
bool Runs(pid_t pid, const std::string& executable) {
  const std::vector<std::string> words = testing::ProgramWords(executable);
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  const fs::path running = fs::read_symlink(proc + "/exe", error);
  if (error || running != fs::canonical(words.front(), error) || error) {
    return false;
  }
  std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string word; std::getline(cmdline, word, '\0');) {
    arguments.push_back(word);
  }
  return words.size() == 1 || (arguments.size() >= words.size() &&
                               std::equal(words.begin() + 1, words.end(), arguments.begin() + 1));
}

}  // namespace

std::optional<OwnProcess> OwnProcess::ChildOf(pid_t parent,
                                              pid_t pid,
                                              const std::string& executable) {
  if (pid < 2 || parent < 1) {
    return std::nullopt;
  }
  const int pidfd = PidfdOpen(pid);
  if (pidfd < 0) {
    return std::nullopt;
  }
  OwnProcess process(pidfd, pid);
  // Still alive after the checks, the pidfd's process held the number all
  // along, so /proc/PID was that process when it was read.
  if (ParentOf(pid) != parent || (!executable.empty() && !Runs(pid, executable)) ||
      !process.Running()) {
    return std::nullopt;
  }
  return process;
}

std::optional<OwnProcess> OwnProcess::OnlyChildRunning(pid_t parent,
                                                       const std::string& executable) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  std::optional<OwnProcess> found;
  for (pid_t pid = 0; children >> pid;) {
    if (auto child = ChildOf(parent, pid, executable)) {
      if (found) {
        return std::nullopt;  // two: which one was meant is not certain
      }
      found = std::move(child);
    }
  }
  return found;
}

OwnProcess::OwnProcess(OwnProcess&& other) noexcept
    : pidfd_(std::exchange(other.pidfd_, -1)), pid_(other.pid_) {}

OwnProcess& OwnProcess::operator=(OwnProcess&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) {
      close(pidfd_);
    }
    pidfd_ = std::exchange(other.pidfd_, -1);
    pid_ = other.pid_;
  }
  return *this;
}

OwnProcess::~OwnProcess() {
  if (pidfd_ >= 0) {
    close(pidfd_);
  }
}

bool OwnProcess::Signal(int signal_number) const {
  return PidfdSendSignal(pidfd_, signal_number);
}

bool OwnProcess::Running() const {
  // A pidfd reads as ready once its process has ended.
  pollfd ready{.fd = pidfd_, .events = POLLIN, .revents = 0};
  return poll(&ready, 1, 0) == 0;
}

}  // namespace vh::test
