#pragma once

#include <string_view>

#include "platform/display/backend.h"
#include "platform/system/run_outcome.h"
#include "vespholo/environment.h"

namespace vh::app {

// How a run ends is the platform's RunOutcome, which every program prints.
using system::RunOutcome;

/// Runs the program on the back end: setup, or a bulletin run with the tail
/// as the configuration file's path. A restart from setup starts over with
/// fresh program state. Every failure becomes the error screen and status 1
/// (its cause the message), an interruption status 128 + signal; only what
/// is no std::exception goes on up (CaughtFailure).
RunOutcome RunProgram(display::Backend& backend, std::string_view tail, const Environment& env);

}  // namespace vh::app
