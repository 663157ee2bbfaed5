#pragma once

#include "vespholo/program_state.h"

namespace vh::app {

/// How setup ended.
enum class SetupEnd {
  kDone,     // the exit screen follows
  kRestart,  // start the program over with fresh state
};

/// The setup menu and its three dialogs; writes vespholo.cfg in the working
/// directory when the sysop goes through all three, and an empty noshow.lst
/// there when it holds none in any case. Each file written, and each path
/// answer that looks like a DOS path, adds a line to state.report.
/// Failures are RunErrors.
SetupEnd RunSetup(ProgramState& state);

}  // namespace vh::app
