#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/activity_log.h"
#include "board/hide_list.h"
#include "board/log_state.h"
#include "board/scan_days.h"
#include "board/scanner.h"
#include "board/state_home.h"

namespace vh::board {

/// What a run remembers of the logs it reads: for each regular log, in a
/// state file of its own in the state home, where the records of the run's
/// days began (LogState). A later run on the same days starts there when
/// the log is the same file, not shorter, and its prints agree; otherwise
/// it reads the log whole, and remembers again. What it remembers never
/// changes what a run finds, only how much of the log it reads.
class LogMemory {
 public:
  /// Remembers in `home` for scans of `days` (none: remembers nothing, and
  /// every log is read whole). Today's days are taken as the clock has
  /// them now: a scan that ends on another date remembers nothing. A run
  /// that goes past midnight keeps today's rule for every header it reads;
  /// what it skipped is what a run that read it before midnight passed.
  LogMemory(std::optional<StateHome> home, const ScanDays& days);

  const std::optional<StateHome>& home() const { return home_; }
  /// The days' dates as the log writes them, by index.
  const std::vector<std::string>& days() const { return days_; }

  /// One log on its way through a run: what its state file held, and what
  /// its scan finds.
  struct Visit {
    std::string log_path;  // absolute
    std::string state_name;
    std::optional<LogState> state;    // as read, when it could be trusted
    std::string why_whole;            // why the scan reads the whole log; empty when it need not
    std::optional<ScanPlace> chosen;  // where ChooseStart let the scan start
    ScanTrail trail;
  };

  /// Reads the state file of the log at path (never throws but for memory).
  Visit Begin(const std::string& path) const;
  /// Where the visited log's scan may start, asked of the opened log: the
  /// place its state remembers for these days, when the log is the file
  /// the state was kept for, no shorter, with the same prints; else
  /// nothing, with visit.why_whole saying why.
  std::optional<LogResume> ChooseStart(Visit& visit, int fd, const struct stat& info) const;
  /// Once the log is open (from wherever OpenActivityLog started it), the
  /// trail its scan is to keep.
  void Started(Visit& visit, const ActivityLog& log) const;
  /// Once the scan has read the log to its end: writes the state with
  /// what the trail found, unless there is nothing sure to keep (no state
  /// home, no regular file, a date that changed, offsets that could not
  /// be told). Returns why nothing was written, when something failed
  /// (the state home cannot be written); never throws but for memory.
  std::optional<std::string> Remember(Visit& visit, const ActivityLog& log) const;

 private:
  std::optional<StateHome> home_;
  ScanDays scan_days_;  // asked again at the end for today's date
  std::vector<std::string> days_;
};

/// The activity log opened where its scan may start, and its visit.
struct RememberedLog {
  ActivityLog log;
  LogMemory::Visit visit;
};

/// Opens the log at path (OpenActivityLog, with its errors) where `memory`
/// lets its scan start; without a memory, at its start.
RememberedLog OpenRememberedLog(const LogMemory* memory,
                                const std::string& path,
                                LogReading reading,
                                files::FileKinds kinds);

/// ScanActivityLog of the opened log from where it was started, keeping
/// the trail; once the log is read to its end, `memory` remembers it.
ScanSummary ScanRememberedLog(const LogMemory* memory,
                              RememberedLog& opened,
                              ScanDays& days,
                              HideList& hide,
                              const CallHandler& on_call,
                              const MalformedHandler& on_malformed);

/// Where the next run on `days` will start reading the log at path, in a
/// sentence for the sysop: `the next run reads ACTIVITY.001 from byte
/// 4,811,292 (line 120,771), where 01/03/27 began`, or why it will read the
/// whole log. Opens the log only to look (a regular file, without
/// waiting); writes nothing.
std::string NextStartText(const LogMemory& memory, const std::string& path);

/// The lines of a check about the state: where it is kept and whether
/// this user may write there, then NextStartText of each log of
/// `log_paths` for a run on `days`, each line starting "state: ".
std::vector<std::string> StateLines(const std::optional<StateHome>& home,
                                    const ScanDays& days,
                                    const std::vector<std::string>& log_paths);

}  // namespace vh::board
