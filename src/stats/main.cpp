// vespholo-stats: the board's calls of the last days, from the same
// activity log, configuration and hide list as the bulletin: a week at a
// glance, the calls by hour, the top callers, and every call as JSON.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/state_home.h"
#include "platform/files/writing/stream_writer.h"
#include "platform/system/argument_reader.h"
#include "platform/system/clock.h"
#include "platform/system/exit_status.h"
#include "platform/system/guarded_main.h"
#include "platform/system/process.h"
#include "platform/system/resources.h"
#include "platform/text/printable_text.h"
#include "stats/stats_options.h"
#include "stats/stats_run.h"

namespace {

int Main(int argc, char** argv) {
  const vh::stats::StatsCommand command =
      vh::stats::ParseStatsCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.kind) {
    case vh::stats::StatsCommand::Kind::kHelp:
      std::fputs(vh::stats::StatsUsageText(), stdout);
      return vh::system::kExitOk;
    case vh::stats::StatsCommand::Kind::kVersion:
      std::printf("vespholo-stats %s\n", VESPHOLO_VERSION);
      return vh::system::kExitOk;
    case vh::stats::StatsCommand::Kind::kBad:
      return vh::system::PrintUsageError("vespholo-stats", command.error);
    case vh::stats::StatsCommand::Kind::kRun:
      break;
  }
  vh::system::InstallSignalHandlers();
  vh::system::SystemClock clock;
  vh::stats::StatsEnvironment env;
  env.clock = &clock;
  env.charset = vh::LocaleCharset();
  env.state_home = vh::board::StateHomeOfEnvironment();
  vh::files::StreamWriter standard_output(STDOUT_FILENO, "standard output");
  const vh::system::RunOutcome outcome = vh::stats::RunStats(command.options, env, standard_output);
  vh::system::PrintOutcome("vespholo-stats", outcome);
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  vh::system::BoundThreadMemory();
  return vh::system::GuardedMain("vespholo-stats", [&] { return Main(argc, argv); });
}
