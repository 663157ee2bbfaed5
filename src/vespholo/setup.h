#pragma once

#include "vespholo/program_state.h"

namespace vh::app {

/// How setup ended.
enum class SetupEnd {
  kDone,     // the exit screen follows
  kRestart,  // start the program over with fresh state
};

/// The setup menu and its three dialogs; writes vespholo.cfg in the working
/// directory when the sysop goes through all three. Failures are RunErrors.
SetupEnd RunSetup(ProgramState& state);

}  // namespace vh::app
