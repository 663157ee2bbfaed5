#include "platform/system/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/failure/run_error.h"

extern char** environ;

namespace vh::system {
namespace {

// The signal that asked the program to stop, recorded by the handler: a
// signal handler can reach nothing but statics. (The other handler's state,
// static for the same reason, is the bus-error guard of the mapped file
// windows.)
volatile sig_atomic_t g_pending_signal = 0;

extern "C" void RecordSignal(int signal_number) {
  if (g_pending_signal == 0) {
    g_pending_signal = signal_number;
  }
}

void SetDisposition(int signal_number, void (*handler)(int), struct sigaction* old = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read or wait returns EINTR so the signal is
  // noticed at once.
  action.sa_flags = 0;
  sigaction(signal_number, &action, old);
}

}  // namespace

void InstallSignalHandlers() {
  // Ctrl-\ (SIGQUIT) too: its default, a core dump, would leave the
  // terminal in program mode with the screen on it.
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start stays ignored: `nohup vespholo ...`
    // or a run put in the background by a non-interactive shell must not
    // stop on a hangup or on Ctrl-C typed at the shell.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    SetDisposition(signal_number, RecordSignal);
  }
  SetDisposition(SIGPIPE, SIG_IGN);
  // A bulletin beyond the file-size limit fails with EFBIG, reported as an
  // error, instead of killing the program mid-write.
  SetDisposition(SIGXFSZ, SIG_IGN);
}

int PendingSignal() {
  return g_pending_signal;
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void ThrowIfInterrupted() {
  const int signal_number = g_pending_signal;
  if (signal_number != 0) {
    throw RunError(ErrorKind::kInterrupted,
                   "interrupted by signal " + std::to_string(signal_number));
  }
}

std::optional<std::string> ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  return program.parent_path().string();
}

void RunShell() {
  const char* from_environment = std::getenv("SHELL");
  const std::string shell =
      from_environment != nullptr && *from_environment != '\0' ? from_environment : "/bin/sh";

  // Like system(): the parent ignores Ctrl-C and Ctrl-\ while the shell runs,
  // and the shell starts with default dispositions and nothing blocked.
  struct sigaction old_int {};
  struct sigaction old_quit {};
  SetDisposition(SIGINT, SIG_IGN, &old_int);
  SetDisposition(SIGQUIT, SIG_IGN, &old_quit);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    sigaddset(&defaults, signal_number);
  }
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string argv0 = shell;
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, shell.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) {
    int status = 0;
    // A signal that asks us to stop reaches the shell too; wait for it to end.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (error != 0) {
    throw RunError(ErrorKind::kCannotAccess,
                   "cannot start the shell \"" + shell + "\": " + std::strerror(error));
  }
}

}  // namespace vh::system
