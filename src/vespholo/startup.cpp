#include "vespholo/startup.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "platform/files/writing/replacing_writer.h"
#include "platform/system/exit_status.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/run_error.h"
#include "vespholo/bulletin_run.h"
#include "vespholo/command_tail.h"
#include "vespholo/program_state.h"
#include "vespholo/screens.h"
#include "vespholo/setup.h"

namespace vh::app {

namespace {

void RunBulletin(ProgramState& state, const std::string& config_path) {
  ShowTitleWindows(state.kit);
  state.kit.Flush();  // a long or slow log should not leave the screen blank
  BulletinRunFacts facts;
  const BulletinRunWay replace_bulletin{
      .open_bulletin =
          [](const std::string& path) {
            return std::make_unique<files::ReplacingWriter>(path, "bulletin");
          },
      .state_home = state.env.state_home,
  };
  RunBulletinSteps(state, config_path, replace_bulletin, facts);
}

enum class StartEnd { kEnded, kRestart };

StartEnd Start(ProgramState& state, std::string_view tail) {
  state.kit.console().SetColours(4, 2);
  state.kit.console().ClearScreen();
  if (IsSetupTail(tail)) {
    if (RunSetup(state) == SetupEnd::kRestart) {
      return StartEnd::kRestart;
    }
  } else {
    RunBulletin(state, std::string(tail));
  }
  ShowExitScreen(state.kit);
  return StartEnd::kEnded;
}

// A stop during the closing screens comes after the new bulletin is in
// place: the sysop need not wonder whether the old one stayed.
RunOutcome Interrupted(const ProgramState& state) {
  system::Interruption interruption = system::PendingInterruption();
  if (state.bulletin_written) {
    interruption.message += " after the bulletin was written";
  }
  return {.status = interruption.status, .message = std::move(interruption.message), .report = {}};
}

// The error screen, then the exit screen; the cause goes to stderr.
RunOutcome ErrorEnding(ProgramState& state, const std::string& cause) {
  try {
    ShowErrorScreen(state.kit);
    ShowExitScreen(state.kit);
  } catch (const RunError& again) {
    if (again.kind() == ErrorKind::kInterrupted) {
      return Interrupted(state);
    }
  } catch (const terminal::ScriptExhausted&) {
    throw;
  } catch (const std::exception&) {
    // The screens failed as well: the cause is still the first failure.
  }
  return {.status = system::kExitError,
          .message = PrintableCause(cause, state.env.charset),
          .report = {}};
}

}  // namespace

RunOutcome RunProgram(display::Backend& backend, std::string_view tail, const Environment& env) {
  for (;;) {
    ProgramState state(backend, env);
    RunOutcome outcome;
    try {
      if (Start(state, tail) == StartEnd::kRestart) {
        continue;
      }
    } catch (const RunError& error) {
      outcome = error.kind() == ErrorKind::kInterrupted ? Interrupted(state)
                                                        : ErrorEnding(state, error.what());
    } catch (const std::bad_alloc&) {
      // A log line of gigabytes without a line end, say.
      outcome = ErrorEnding(state, "out of memory");
    } catch (const terminal::ScriptExhausted&) {
      throw;  // a test's script ran out: the test is told, not the sysop
    } catch (const std::exception& error) {
      // Any other failure ends on the error screen too, so the terminal is
      // given back and the sysop told the cause.
      outcome = ErrorEnding(state, error.what());
    }
    // What was written stays written, whatever came after: say so.
    for (const std::string& line : state.report) {
      outcome.report += PrintableCause(line, env.charset) + "\n";
    }
    for (const std::string& line : state.warnings) {
      outcome.warnings.push_back(PrintableCause(line, env.charset));
    }
    return outcome;
  }
}

}  // namespace vh::app
