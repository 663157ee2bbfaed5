#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "vespholo/environment.h"

namespace vh::app {

/// What is program-wide: the environment, the kit and what is kept to report
/// once the screens are gone. Created at start-up and replaced when setup
/// restarts the program; what one step alone uses (the configuration, the
/// setup menu) is that step's own.
struct ProgramState {
  ProgramState(display::Backend& backend, const Environment& environment)
      : env(environment), kit(backend, environment.help_dirs) {}

  const Environment& env;
  kit::Kit kit;
  std::vector<std::string> report;    // lines for stdout once the screens are gone
  std::vector<std::string> warnings;  // lines for stderr then: what a run left out
  bool bulletin_written = false;      // the new bulletin is in place: a stop now loses nothing
};

}  // namespace vh::app
