#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/text/basic_text.h"
#include "vespholo/run_config.h"
#include "vespholo/startup.h"

namespace vh::app {

/// Everything a run holds: created at start-up and replaced when setup
/// restarts the program.
struct ProgramState {
  ProgramState(display::Backend& backend, const Environment& environment)
      : env(environment), kit(backend, environment.help_dirs) {}

  const Environment& env;
  kit::Kit kit;
  RunConfig config;
  std::array<str::Text, 51> menu{};  // the setup menu's items, indices 0 to 50
  std::vector<std::string> report;  // lines for stdout once the screens are gone
};

}  // namespace vh::app
