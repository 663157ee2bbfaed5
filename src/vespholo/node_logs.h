#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "vespholo/activity_log.h"
#include "vespholo/call_record.h"
#include "vespholo/hide_list.h"
#include "vespholo/scanner.h"

namespace vh::app {

/// One node's activity log of a multi-node board, as its scan left it.
struct NodeLog {
  std::string path;
  bool opened = false;
  LogLineEnds line_ends = LogLineEnds::kCrLf;
  bool scanned = false;           // the scan reached the end of the log
  ScanSummary summary;            // valid when scanned
  std::vector<CallRecord> calls;  // today's calls that are not hidden, in log order
  std::exception_ptr error;       // what stopped the scan, when it did not end
  std::string left_out;           // why the log was not read (a link not followed), else empty
};

/// How many threads scan `logs` logs at once: at most one per log, per
/// processor this process may run on (its CPU affinity), and per
/// kDescriptorsPerScan descriptors it may still open (ulimit -n); at least
/// one.
std::size_t NodeScanThreads(std::size_t logs);

/// The most descriptors one node log's scan holds at once: the log, and
/// while the hide list is found and opened, its directory, its entry and
/// the file.
inline constexpr std::size_t kDescriptorsPerScan = 4;

/// Scans the logs at paths at the same time, each on its own by the rules
/// of ScanActivityLog (opened by OpenActivityLog, so each log's line
/// ends are its own) with the one hide list, on NodeScanThreads threads.
/// Each log keeps only today's calls in memory. Returns one NodeLog per
/// path, in the order of paths. A log reached through a link that is not
/// followed (files::LinkNotFollowed) is left out: `left_out` says why, and
/// it has no error. A log that finds no descriptor left is read again once
/// the other scans have ended, by the calling thread. A log's error stays
/// in its NodeLog; once one has failed, the logs after it in that order are
/// not started (their errors could not be the one reported).
std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const system::Clock& clock,
                                  HideList& hide);

/// Throws the error that ended a scan: an interruption first, else the
/// error of the first log in their order that has one. Returns when every
/// log was scanned.
void ThrowFirstNodeError(const std::vector<NodeLog>& logs);

/// The calls of all logs in the order of the bulletin's rows: by log-on
/// time, the first 5 bytes of the call's header compared as bytes; calls
/// with the same log-on time in the order of the logs, then in their order
/// within a log. The pointers point into logs.
std::vector<const CallRecord*> MergeByLogOnTime(const std::vector<NodeLog>& logs);

}  // namespace vh::app
