#include "vespholo/startup.h"

#include <memory>

#include "platform/failure/caught_failure.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/text/word_wrap.h"
#include "vespholo/bulletin_run.h"
#include "vespholo/command_tail.h"
#include "vespholo/program_state.h"
#include "vespholo/screens.h"
#include "vespholo/setup.h"

namespace vh::app {

namespace {

constexpr std::size_t kReportCols = 80;

void RunBulletin(ProgramState& state, const std::string& config_path) {
  ShowTitleWindows(state.kit);
  state.kit.Flush();  // a long or slow log should not leave the screen blank
  BulletinRunFindings facts;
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
  // Nothing is typed on the menu or during a run: only an entry field
  // shows the cursor, while it is being edited.
  state.kit.console().ShowCursor(false);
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
  RunOutcome outcome =
      system::FailedOutcome({.kind = FailureKind::kInterrupted, .cause = {}}, state.env.charset);
  if (state.bulletin_written) {
    outcome.message += " after the bulletin was written";
  }
  return outcome;
}

// The error screen, then the exit screen; the cause is on the one and
// goes to stderr.
RunOutcome ErrorEnding(ProgramState& state, const Failure& failure) {
  try {
    ShowErrorScreen(state.kit, PrintableCause(failure.cause));
    ShowExitScreen(state.kit);
  } catch (...) {
    // The screens failed as well: the cause is still the first failure,
    // unless a signal asked the program to stop.
    if (CaughtFailure().kind == FailureKind::kInterrupted) {
      return Interrupted(state);
    }
  }
  return system::FailedOutcome(failure, state.env.charset);
}

// How the run ends on what it failed with: any failure on the error screen,
// so the terminal is given back and the sysop told the cause.
RunOutcome Ending(ProgramState& state, const Failure& failure) {
  return failure.kind == FailureKind::kInterrupted ? Interrupted(state)
                                                   : ErrorEnding(state, failure);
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
    } catch (...) {
      outcome = Ending(state, CaughtFailure());
    }
    // What was written stays written, whatever came after: say so, in
    // lines that fit the terminal's 80 columns (a path is never broken).
    for (const std::string& line : state.report) {
      for (const std::string& piece : str::WrapAtBlanks(
               PrintableCause(line, env.charset), {.width = kReportCols,
                                                  .utf8 = env.charset == TerminalCharset::kUtf8,
                                                  .keep_long_words = true})) {
        outcome.report += piece + "\n";
      }
    }
    for (const std::string& line : state.warnings) {
      outcome.warnings.push_back(PrintableCause(line, env.charset));
    }
    return outcome;
  }
}

}  // namespace vh::app
