/*
 * Blocks three terminal signals and reads them as data from a descriptor. The constructor changes
 * handlers and mask, the destructor restores both, and Unblock and Block bracket the time a shell
 * has the terminal.
 */
#include "platform/terminal/ncursesw/signal_descriptor.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace vh::terminal {
namespace {

sigset_t TerminalSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

}  // namespace

SignalDescriptor::SignalDescriptor() {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  sigaction(SIGWINCH, &quiet, &old_winch_);
  sigaction(SIGTSTP, &quiet, &old_tstp_);
  const sigset_t set = TerminalSignals();
  // Blocked before the descriptor is opened: an unblocked signal would go to its handler instead
  // of waiting to be read.
  sigprocmask(SIG_BLOCK, &set, &old_mask_);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalDescriptor::~SignalDescriptor() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  // Handlers go back before the mask, so a signal still pending meets the old handler once
  // unblocked.
  sigaction(SIGWINCH, &old_winch_, nullptr);
  sigaction(SIGTSTP, &old_tstp_, nullptr);
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

SignalDescriptor::Came SignalDescriptor::Read() {
  Came came;
  signalfd_siginfo info{};
  // The descriptor is non-blocking, so read fails and ends the loop once no signal waits.
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (info.ssi_signo == SIGTSTP) {
      came.stop = true;
    } else if (info.ssi_signo == SIGWINCH || info.ssi_signo == SIGCONT) {
      came.resized = true;
    }
  }
  return came;
}

void SignalDescriptor::Drop() {
  signalfd_siginfo info{};
  while (fd_ >= 0 && ::read(fd_, &info, sizeof info) > 0) {
  }
}

void SignalDescriptor::Block() {
  const sigset_t set = TerminalSignals();
  // The previous mask is not saved here, so old_mask_ stays the one from construction.
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void SignalDescriptor::Unblock() {
  Drop();
  const sigset_t set = TerminalSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace vh::terminal
