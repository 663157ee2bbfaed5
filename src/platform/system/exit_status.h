#pragma once

#include <string>

namespace vh::system {

/// The exit statuses vespholo, vespholo-view and vespholo-stats end with.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;  // the run failed; one line on stderr names the cause
inline constexpr int kExitUsage = 2;  // no usable terminal for what needs one, or bad arguments

/// How a run that a signal stopped ends.
struct Interruption {
  int status = 0;       // 128 + the signal's number: 130 for SIGINT
  std::string message;  // "interrupted by SIGINT", for stderr
};

/// The interruption of the signal that asked the program to stop
/// (PendingSignal).
Interruption PendingInterruption();

}  // namespace vh::system
