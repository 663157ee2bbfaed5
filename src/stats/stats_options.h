#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vh::stats {

/// The most callers the top list shows: as many rows as fit one screen.
inline constexpr int kMaxTopCount = 15;

/// What a statistics run is asked for on its command line.
struct StatsOptions {
  int days = 7;                      // --days: the window, 1 to 366 days ending today
  std::optional<std::string> json;   // --json FILE ("-": standard output)
  std::optional<std::string> daily;  // --daily FILE
  std::optional<std::string> hours;  // --hours FILE
  std::optional<std::string> top;    // --top FILE
  std::optional<std::string> html;   // --html FILE: the web page
  std::string callers_page;          // --callers-page URL: the page's link to the bulletin's
  int top_count = 10;                // --top-count: callers in the top list, 1 to kMaxTopCount
  bool check = false;                // --check: tell what a run would do, write nothing
  std::string config_path;

  /// True when no output is asked for: the run prints its summary.
  bool summary() const { return !json && !daily && !hours && !top && !html; }
};

/// What the command line asks.
struct StatsCommand {
  enum class Kind { kRun, kHelp, kVersion, kBad };
  Kind kind = Kind::kRun;
  StatsOptions options;
  std::string error;  // for kBad: what is wrong, one line
};

/// Reads the arguments after the program's name by the rules of every
/// program's command line (system::ArgumentReader: options in any case,
/// their value in the next argument or after "=" (--days=30), "--" ends the
/// options).
/// The one other argument is the configuration file. Bad: an option it
/// does not know, an option without its value or given twice, --days
/// outside 1 to 366 or --top-count outside 1 to kMaxTopCount (digits only),
/// an empty file name, --callers-page without --html, no configuration
/// file or two; --help and --version alone.
StatsCommand ParseStatsCommand(const std::vector<std::string>& arguments);

/// The text of --help.
const char* StatsUsageText();

}  // namespace vh::stats
