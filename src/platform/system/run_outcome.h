#pragma once

#include <string>
#include <vector>

namespace vh::system {

/// How a run ended: the exit status and, when not empty, the one line to
/// print on stderr after the screen is restored, and the lines (each ended
/// by LF) to print on stdout then: what setup wrote. `warnings` are lines
/// for stderr before the message: what a run left out, whatever its status.
/// All are printable as they stand (PrintableCause).
struct RunOutcome {
  int status = 0;
  std::string message;
  std::string report;
  std::vector<std::string> warnings = {};
};

}  // namespace vh::system
