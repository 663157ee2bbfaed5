#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "board/activity_log.h"
#include "board/call_record.h"
#include "board/hide_list.h"
#include "board/log_memory.h"
#include "board/scan_days.h"
#include "board/scanner.h"
#include "platform/system/clock.h"

namespace vh::board {

/// One node's activity log of a multi-node board, as its scan left it.
struct NodeLog {
  std::string path;
  bool opened = false;
  LogLineEnds line_ends = LogLineEnds::kCrLf;
  bool scanned = false;      // the scan reached the end of the log
  ScanSummary summary;       // valid when scanned
  long calls = 0;            // the days' calls that are not hidden, handed on
  std::exception_ptr error;  // what stopped the scan, when it did not end
  std::string left_out;      // why the log was not read (a link not followed), else empty
};

/// What becomes of the calls and the malformed records of each node's log,
/// called on that log's thread with the log's index in `paths`.
struct NodeScanHandlers {
  /// A call of the scan's days, not hidden, and its number among the
  /// calls of its log, from 0; none only counts it.
  std::function<void(std::size_t node, std::uint64_t number, const CallRecord&)> on_call;
  /// A malformed record, left out; none makes it the error of its log.
  std::function<void(std::size_t node, const MalformedRecord&)> on_malformed;
  /// The log's scan has read it to its end, on its thread, before the
  /// thread takes another log: what was held back of it is to be handed
  /// on. An error it throws is the log's.
  std::function<void(std::size_t node)> on_log_end;
  /// The log's scan starts over (it found no descriptor left before it
  /// handed on a call, and is read again once the others have ended): the
  /// malformed records it was given of the log are to be forgotten.
  std::function<void(std::size_t node)> on_restart;
};

/// Why a node log that the pattern matched and that is gone by the time it
/// is opened is left out.
inline constexpr const char* kGoneSinceMatched = "it is gone since the pattern matched it";

/// How many threads scan `logs` logs at once: at most one per log, per
/// processor this process may run on (its CPU affinity), per
/// kDescriptorsPerScan descriptors it may still open (ulimit -n) and per
/// kAddressSpacePerScan bytes it may still map (ulimit -v); at least one.
std::size_t NodeScanThreads(std::size_t logs);

/// The most descriptors one node log's scan holds at once: the log, and
/// while the hide list is found and opened, its directory, its entry and
/// the file.
inline constexpr std::size_t kDescriptorsPerScan = 4;
/// The address space one node log's scan takes at most: its thread's stack
/// (system::kThreadStackSize), the log's block and line, its calls on their
/// way to the spool, and room for the allocator.
inline constexpr std::size_t kAddressSpacePerScan = 4 * 1024 * 1024;

/// Scans the logs at paths at the same time, each on its own by the rules
/// of ScanActivityLog (opened by OpenActivityLog, so each log's line
/// ends are its own) with a copy of `days` and the one hide list, on
/// NodeScanThreads threads. Each log's calls of the days go to the
/// handlers as the scan meets them; the scans keep none. Returns one
/// NodeLog per path, in the order of paths. A log reached through a link
/// that is not followed (files::LinkNotFollowed), or one that is no longer
/// there when it is opened (kGoneSinceMatched), is left out: `left_out`
/// says why, and it has no error. A log that finds no descriptor left
/// before it has handed on a call (opening the log, or the hide list for
/// its first call) is read again once the other scans have ended, by the
/// calling thread; after a call, it is the log's error. A log's error stays
/// in its NodeLog; once one has failed, the logs after it in that order are
/// not started (their errors could not be the one reported). A log whose
/// scan finds no memory for its buffers (std::bad_alloc) before it has
/// handed on a call is read again the same way, and a helper thread that
/// met it takes no more logs: fewer threads share them instead.
/// With a memory, each log is opened where its scan may start and
/// remembered once read (OpenRememberedLog, ScanRememberedLog).
std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const ScanDays& days,
                                  HideList& hide,
                                  const NodeScanHandlers& handlers = {},
                                  const LogMemory* memory = nullptr);

/// ScanNodeLogs of today's calls by the clock: the bulletin's.
std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const system::Clock& clock,
                                  HideList& hide);

/// Throws the error that ended a scan: an interruption first, else the
/// error of the first log in their order that has one. Returns when every
/// log was scanned.
void ThrowFirstNodeError(const std::vector<NodeLog>& logs);

}  // namespace vh::board
