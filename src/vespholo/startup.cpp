#include "vespholo/startup.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/dos/files.h"
#include "platform/dos/process.h"
#include "platform/text/run_error.h"
#include "vespholo/bulletin_path.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/hide_list.h"
#include "vespholo/program_state.h"
#include "vespholo/run_config.h"
#include "vespholo/scanner.h"
#include "vespholo/screens.h"
#include "vespholo/setup.h"

namespace vh::app {

namespace {

void RunBulletin(ProgramState& state, const std::string& config_path) {
  kit::Kit& kit = state.kit;
  ShowTitleWindows(kit);
  kit.Flush();  // a long or slow log should not leave the screen blank
  state.config = ReadRunConfig(config_path);
  CheckBulletinPath(state.config, config_path, state.env.working_dir);
  auto log = dos::OpenForReading(state.config.log_path, "activity log");
  HideList hide(state.env.working_dir);
  const std::string bulletin_path = state.config.bulletin_path;
  BulletinWriter writer(kit, state.config.bbs_name, [bulletin_path] {
    return std::make_unique<dos::ReplacingWriter>(bulletin_path, "bulletin");
  });
  ScanActivityLog(*log, *state.env.clock, hide, writer, state.today_seen);
  // A day whose callers were all hidden, or whose only call is still on
  // line, has nothing to show: the old bulletin stays, as on a quiet day.
  if (state.today_seen && writer.rows_written()) {
    writer.WriteBulletinFooter();
  } else {
    ShowNoCallsScreen(kit);
  }
}

enum class StartEnd { kEnded, kRestart };

StartEnd Start(ProgramState& state, std::string_view tail) {
  state.kit.console().Color(4, 2);
  state.kit.console().Cls();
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

RunOutcome Interrupted() {
  const int signal = dos::PendingSignal();
  return {128 + signal, std::string("interrupted by ") + dos::SignalName(signal)};
}

// The error screen, then the exit screen; the cause goes to stderr.
RunOutcome ErrorEnding(kit::Kit& kit, const std::string& cause) {
  try {
    ShowErrorScreen(kit);
    ShowExitScreen(kit);
  } catch (const RunError& again) {
    if (again.kind() == ErrorKind::kInterrupted) {
      return Interrupted();
    }
  }
  return {kExitError, PrintableCause(cause)};
}

}  // namespace

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      tail += ' ';
    }
    tail += argv[i];
  }
  return str::LTrim(tail);
}

bool IsSetupTail(std::string_view tail) {
  return str::UCase(tail) == "SETUP";
}

RunOutcome RunProgram(display::Backend& backend, std::string_view tail, const Environment& env) {
  for (;;) {
    ProgramState state(backend, env);
    try {
      if (Start(state, tail) == StartEnd::kRestart) {
        continue;
      }
      return {kExitOk, {}};
    } catch (const RunError& error) {
      if (error.kind() == ErrorKind::kInterrupted) {
        return Interrupted();
      }
      return ErrorEnding(state.kit, error.what());
    } catch (const std::bad_alloc&) {
      // A log line of gigabytes without a line end, say.
      return ErrorEnding(state.kit, "out of memory");
    }
  }
}

}  // namespace vh::app
