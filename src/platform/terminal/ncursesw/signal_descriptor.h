#pragma once

#include <signal.h>

namespace vh::terminal {

/// The signals the terminal back end takes as events rather than in
/// handlers: a resize (SIGWINCH), Ctrl-Z (SIGTSTP) and the going on after
/// it (SIGCONT). While the terminal is the program's they are blocked and
/// read from a signal descriptor, so a wait for keys sees them too.
class SignalDescriptor {
 public:
  /// Installs handlers that do nothing (so ncurses installs none of its
  /// own), blocks the signals and opens the descriptor.
  SignalDescriptor();
  /// Closes the descriptor and puts back the handlers and the mask as
  /// they were.
  ~SignalDescriptor();
  SignalDescriptor(const SignalDescriptor&) = delete;
  SignalDescriptor& operator=(const SignalDescriptor&) = delete;

  /// The descriptor to poll; -1 when it could not be opened.
  int fd() const { return fd_; }

  /// What the signals that came since the last look ask for.
  struct Came {
    bool stop = false;     // Ctrl-Z: give the terminal back and stop
    bool resized = false;  // a resize, or going on after a stop
  };
  /// Reads every signal waiting on the descriptor.
  Came Read();
  /// Drops every signal waiting (those that came while the program was
  /// stopped, or while a shell had the terminal).
  void Drop();

  /// Blocks the signals again after Unblock.
  void Block();
  /// Drops what came meanwhile, then lets the signals through, for a shell
  /// or a stop to have them.
  void Unblock();

 private:
  int fd_ = -1;
  sigset_t old_mask_{};
  struct sigaction old_winch_ {};
  struct sigaction old_tstp_ {};
};

}  // namespace vh::terminal
