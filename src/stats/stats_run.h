#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "board/state_home.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/system/clock.h"
#include "platform/system/run_outcome.h"
#include "platform/text/printable_text.h"
#include "stats/stats_options.h"

namespace vh::stats {

/// What a statistics run needs from outside that tests set.
struct StatsEnvironment {
  const system::Clock* clock = nullptr;  // today: the window's last day
  std::string working_dir = ".";         // where noshow.lst is looked for
  TerminalCharset charset = TerminalCharset::kUtf8;
  std::time_t made = 0;  // when the run began, for the web page (0: when asked)
  /// Where a run remembers where its window's days began in each log;
  /// none: each run reads the logs whole.
  std::optional<board::StateHome> state_home = std::nullopt;
};

/// The role each output has in messages ("cannot write daily chart ...").
inline constexpr const char* kJsonRole = "call list";
inline constexpr const char* kDailyRole = "daily chart";
inline constexpr const char* kHoursRole = "hours chart";
inline constexpr const char* kTopRole = "top callers list";
inline constexpr const char* kHtmlRole = "statistics page";

/// Runs the statistics the options ask for: reads the configuration, the
/// activity log (or the node logs its pattern matches, on threads, as a
/// bulletin run reads them) and the hide list, takes the calls of the
/// window that ends today by env.clock, and writes each output asked for.
/// Every output path is checked before anything is read (as the bulletin's
/// is: CheckOutputPath, and neither the bulletin nor another output), and
/// the files are replaced only once all of them are written, so a failure
/// writes nothing. The summary, the report of --check and "--json -" go to
/// standard_output (the outcome's report stays empty). A malformed record
/// of the window is left out, counted and named in the outcome's
/// `warnings` after a run that worked, as is each node log left out (a
/// link not followed); the run still ends with status 0.
/// Status 1 and `message` for a failure, 128 + N after signal N (141 when
/// the reader of standard output has gone, without a message).
system::RunOutcome RunStats(const StatsOptions& options,
                            const StatsEnvironment& env,
                            files::ByteSink& standard_output);

}  // namespace vh::stats
