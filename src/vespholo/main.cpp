// vespholo: a BBS's "last callers" bulletin from its activity log, and the
// setup that writes its configuration.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/argument_reader.h"
#include "platform/system/clock.h"
#include "platform/system/exit_status.h"
#include "platform/system/guarded_main.h"
#include "platform/system/process.h"
#include "platform/system/resources.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/terminal/ncursesw/open_screen.h"
#include "platform/terminal/ncursesw/terminal_backend.h"
#include "platform/text/byte_text.h"
#include "platform/text/printable_text.h"
#include "units/install_units.h"
#include "vespholo/check.h"
#include "vespholo/command_tail.h"
#include "vespholo/startup.h"
#include "vespholo/usage.h"

namespace {

using vh::system::RunOutcome;

// Chooses where the run is drawn and hands everything else to RunProgram. Setup insists on a real
// screen, while any other tail can fall back to the headless backend, so a missing terminal never
// stops an ordinary run here.
RunOutcome RunOnBackend(const std::string& tail, const vh::app::Environment& env) {
  using vh::terminal::TerminalProbe;
  if (vh::app::IsSetupTail(tail)) {
    const vh::terminal::ScreenOpening screen = vh::terminal::OpenScreen({
        .program = "vespholo",
        .no_terminal = "setup needs a terminal: run \"vespholo setup\" with standard input and "
                       "output on a terminal whose TERM is known and can place the cursor",
        .too_small = "setup needs a terminal of at least 80 x 25",
        .small = {},
    });
    // Nothing is printed at this point: the problem travels back as the outcome's message, and
    // Main prints it and exits with its status.
    if (!screen.terminal) {
      return {.status = vh::system::kExitUsage, .message = screen.problem, .report = {}};
    }
    return vh::app::RunProgram(*screen.terminal, tail, env);
  }
  const TerminalProbe probe = vh::terminal::ProbeTerminal();
  if (probe == TerminalProbe::kReady) {
    auto terminal = vh::terminal::OpenTerminal();
    // The outcome is held by value because the terminal object is destroyed on leaving this block,
    // before Main prints anything.
    RunOutcome outcome = vh::app::RunProgram(*terminal, tail, env);
    return outcome;
  }
  // From cron, a BBS event or a pipe: no screens, no pauses, same files.
  vh::terminal::HeadlessBackend headless;
  RunOutcome outcome = vh::app::RunProgram(headless, tail, env);
  // Only a terminal that is too small gets this notice, and only after the run; a run with no
  // terminal at all stays quiet. The outcome's status is not changed by it.
  if (probe == TerminalProbe::kTooSmall) {
    std::fprintf(stderr, "vespholo: terminal smaller than 80 x 25: screens skipped\n");
  }
  return outcome;
}

// vespholo --install-units / --remove-units.
int RunUnits(int argc, char** argv) {
  std::string error;
  // Skips only the program name, so the parser also sees the command word that Main recognised.
  const std::optional<vh::units::UnitsCommand> command =
      vh::units::ParseUnitsCommand(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!command) {
    return vh::system::PrintUsageError("vespholo", error);
  }
  vh::units::SystemSystemctl systemctl;
  const RunOutcome outcome = vh::units::RunUnitsCommand(*command, vh::units::ThisHost(systemctl));
  vh::system::PrintOutcome("vespholo", outcome);
  return outcome.status;
}

// The early exits come first: units commands, unknown options, help and version all return before
// signal handlers are installed or the environment is read.
int Main(int argc, char** argv) {
  if (argc >= 2 && vh::units::IsUnitsCommand(argv[1])) {
    return RunUnits(argc, argv);
  }
  if (const auto option = vh::app::FirstUnknownOption(argc, argv)) {
    return vh::system::PrintUsageError("vespholo", vh::system::UnknownOption(*option));
  }
  using vh::system::IsOption;
  // --check counts with further arguments behind it, whereas help and version are answered only
  // when they stand alone.
  const bool check = argc >= 2 && IsOption(argv[1], "--check");
  if (argc == 2 && !check) {
    if (IsOption(argv[1], "--help") || IsOption(argv[1], "-h")) {
      std::fputs(vh::app::UsageText(), stdout);
      return 0;
    }
    if (IsOption(argv[1], "--version")) {
      std::printf("vespholo %s\n", vh::app::VersionText());
      return 0;
    }
  }
  vh::system::InstallSignalHandlers();
  vh::system::SystemClock clock;
  vh::app::Environment env;
  // The environment keeps just a pointer, so the clock must outlive it; both are locals of Main
  // and last through the run.
  env.clock = &clock;
  env.help_dirs = vh::kit::HelpDirs::FromEnvironment();
  env.charset = vh::LocaleCharset();
  env.state_home = vh::board::StateHomeOfEnvironment();
  // The configuration's path, after --check when checking.
  const std::string tail =
      check ? vh::app::CommandTail(argc - 1, argv + 1) : vh::app::CommandTail(argc, argv);
  const RunOutcome outcome =
      check ? vh::app::CheckConfiguration(tail, env) : RunOnBackend(tail, env);
  vh::system::PrintOutcome("vespholo", outcome);
  // Follows PrintOutcome so that the hint lands below the error it belongs to. A bare --check also
  // has an empty tail and gets it too.
  if (tail.empty() && outcome.status == vh::system::kExitError) {
    // Started with nothing to go on: say where the ways to start it are.
    std::fprintf(stderr, "%s\n", vh::system::HelpHint("vespholo").c_str());
  }
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs ahead of Main, and so before any scan threads are started.
  vh::system::BoundThreadMemory();
  return vh::system::GuardedMain("vespholo", [&] { return Main(argc, argv); });
}
