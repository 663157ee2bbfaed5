#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/activity_log.h"
#include "board/hide_list.h"
#include "board/log_memory.h"
#include "board/log_pattern.h"
#include "board/node_logs.h"
#include "board/run_config.h"
#include "board/scan_days.h"

namespace vh::board {

/// What the road does with a single log that is no regular file (a FIFO, a
/// device), whose data comes as it is written.
enum class StreamLogs {
  kRead,   // reads it as it comes (a run)
  kLeave,  // leaves it unopened and unread: its data is its writer's (a check)
};

/// What the road through a board has learned, as far as it got: every
/// program reports from it, also after a failure.
struct BoardRoadFindings {
  bool config_read = false;  // `config` holds the configuration
  RunConfig config;
  LogFiles logs;                               // the logs the configured path names
  bool log_opened = false;                     // the one log opened, or a pattern's node logs found
  std::vector<NodeLog> nodes;                  // a pattern's node logs, as far as each was scanned
  LogLineEnds line_ends = LogLineEnds::kCrLf;  // the one log's
  std::string log_stream;     // StreamLogs::kLeave: what the one log is ("a FIFO"), unread
  bool scanned = false;       // every log was read to its end
  long hidden = 0;            // records of the days the hide list kept out
  bool call_on_line = false;  // a log ends inside a record of the days, not hidden
  // Why the hide list could not be read when a call of the days asked it
  // (what ends a run; under kHidesNobody the scan read on).
  std::optional<std::string> hide_list_cause;
  // One line for each node log left out: `activity log "x" is left out: ...`.
  std::vector<std::string> left_out;
};

/// How a program walks the road: where the board's files are, and the
/// handlers its own work is done by.
struct BoardRoadWay {
  std::string config_path;        // the configuration file
  std::string working_dir = ".";  // where noshow.lst is looked for
  UnreadableHideList unreadable_hide_list = UnreadableHideList::kEndsTheRun;
  StreamLogs streams = StreamLogs::kRead;
  /// Where the runs remember where their days began in each log, so that
  /// the next run on the same days need not read the log whole (LogMemory);
  /// none reads every log whole and remembers nothing.
  std::optional<StateHome> state_home;
  /// Called once the configuration is read and the logs are found, before
  /// any log is opened: checks the program's outputs and makes ready what
  /// the calls go to. What it throws ends the road.
  std::function<void(const BoardRoadFindings&)> on_logs_found;
  /// Called once every log is read to its end without error, before the
  /// road counts the board scanned: hands on what waited for all the logs
  /// (the node logs' calls in their merged order).
  std::function<void()> on_logs_read;
  /// The calls and malformed records of every log; the one log of a board
  /// without a pattern is node 0, its handlers called on the calling
  /// thread. Without on_malformed the first malformed record ends the road.
  NodeScanHandlers handlers;
};

/// The one road through a board, for every program that reads one: reads
/// the configuration at way.config_path, finds the logs its log path names
/// (FindActivityLogs), calls way.on_logs_found, then, when the path is a
/// pattern and matched nothing, throws ThrowNoLogMatches's error. The one
/// log is opened by OpenActivityLog (under StreamLogs::kLeave, one that is
/// no regular file is left unopened: `log_stream` says what it is, and the
/// road ends there) and scanned by ScanActivityLog; a pattern's node logs
/// by ScanNodeLogs, each left out named in `left_out`, then the first
/// node's error is thrown (ThrowFirstNodeError), and way.on_logs_read
/// called. Every call and malformed
/// record of `days` goes to way.handlers as the scans meet it. Failures are
/// those of the steps, with `facts` holding what was learned before them
/// (the hide list's count and cause included).
void TakeBoardRoad(const BoardRoadWay& way, const ScanDays& days, BoardRoadFindings& facts);

}  // namespace vh::board
