#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display/backend.h"
#include "vespholo/environment.h"

namespace vh::app {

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

/// Runs the program on the back end: setup, or a bulletin run with the tail
/// as the configuration file's path. A restart from setup starts over with
/// fresh program state. Throws only ScriptExhausted, when the headless back
/// end's script runs out: every other failure becomes the error screen and
/// status 1 (its what() the message), an interruption status 128 + signal.
RunOutcome RunProgram(display::Backend& backend, std::string_view tail, const Environment& env);

}  // namespace vh::app
