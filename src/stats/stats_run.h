#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/state_home.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/system/clock.h"
#include "platform/text/printable_text.h"
#include "stats/stats_options.h"

namespace vh::stats {

/// What a statistics run needs from outside that tests set.
struct StatsEnvironment {
  const system::Clock* clock = nullptr;  // today: the window's last day
  std::string working_dir = ".";         // where noshow.lst is looked for
  TerminalCharset charset = TerminalCharset::kUtf8;
  /// Where a run remembers where its window's days began in each log;
  /// none: each run reads the logs whole.
  std::optional<board::StateHome> state_home = std::nullopt;
};

/// How a statistics run ended. Every line is printable as it stands
/// (PrintableCause) and carries no program name.
struct StatsOutcome {
  int status = 0;
  std::string message;  // the cause of a failure, for stderr
  /// After a run that worked, for stderr: each node log left out (a link
  /// not followed), then the records that could not be read.
  std::vector<std::string> notes = {};
};

/// The role each output has in messages ("cannot write daily chart ...").
inline constexpr const char* kJsonRole = "call list";
inline constexpr const char* kDailyRole = "daily chart";
inline constexpr const char* kHoursRole = "hours chart";
inline constexpr const char* kTopRole = "top callers list";

/// Runs the statistics the options ask for: reads the configuration, the
/// activity log (or the node logs its pattern matches, on threads, as a
/// bulletin run reads them) and the hide list, takes the calls of the
/// window that ends today by env.clock, and writes each output asked for.
/// Every output path is checked before anything is read (as the bulletin's
/// is: CheckOutputPath, and neither the bulletin nor another output), and
/// the files are replaced only once all of them are written, so a failure
/// writes nothing. The summary, the report of --check and "--json -" go to
/// standard_output. A malformed record of the window is left out, counted
/// and named in `notes`, as is a node log left out; the run still ends
/// with status 0.
/// Status 1 and `message` for a failure, 128 + N after signal N (141 when
/// the reader of standard output has gone, without a message).
StatsOutcome RunStats(const StatsOptions& options,
                      const StatsEnvironment& env,
                      files::ByteSink& standard_output);

}  // namespace vh::stats
