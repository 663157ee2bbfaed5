/*
 * Scans several logs in parallel into one result slot per path, then turns the slots into an
 * exception or one sorted list of rows. Threads claim indexes from a shared counter and write only
 * to the slot claimed, so the vector needs no lock, while the clock and hide list are shared.
 * Errors are stored, so call ThrowFirstNodeError before merging, or calls from a broken scan are
 * merged too. The merged rows point into the logs, which must outlive them.
 */
#include "vespholo/node_logs.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/system/process.h"

namespace vh::app {
namespace {

void ScanNodeLog(NodeLog& node, const system::Clock& clock, HideList& hide) {
  try {
    ActivityLog log = OpenActivityLog(node.path, LogReading::kCopied);
    node.opened = true;
    node.line_ends = log.line_ends;
    node.summary = ScanActivityLog(*log.reader, clock, hide, [&node](const CallRecord& record) {
      node.calls.push_back(record);
    });
    node.scanned = true;
  } catch (...) {
    // An exception leaving a thread's function would end the program, so it is kept for the
    // caller.
    node.error = std::current_exception();
  }
}

}  // namespace

std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const system::Clock& clock,
                                  HideList& hide) {
  std::vector<NodeLog> logs(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    logs[i].path = paths[i];
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_failed{std::numeric_limits<std::size_t>::max()};
  const auto work = [&] {
    for (std::size_t i = next++; i < logs.size(); i = next++) {
      // If log 3 fails, logs 4 and up are skipped, but 0 to 2 still run, as an earlier error would
      // take precedence.
      if (i > first_failed.load()) {
        continue;
      }
      ScanNodeLog(logs[i], clock, hide);
      if (logs[i].error) {
        std::size_t failed = first_failed.load();
        // Lowers the value to the smallest failed index; a failed exchange reloads it for the next
        // comparison.
        while (i < failed && !first_failed.compare_exchange_weak(failed, i)) {
        }
      }
    }
  };
  const std::size_t processors = std::max(1U, std::thread::hardware_concurrency());
  // The calling thread counts as one: 8 processors and 3 logs give 2 helpers. With no logs,
  // subtracting 1 would wrap around.
  const std::size_t helpers = std::min(processors, logs.size()) - (logs.empty() ? 0 : 1);
  {
    // Leaving this block joins the threads, so the slots are complete before they are returned.
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
      try {
        threads.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running share the logs
      }
    }
    work();  // this thread takes its share
  }
  return logs;
}

void ThrowFirstNodeError(const std::vector<NodeLog>& logs) {
  system::ThrowIfInterrupted();
  for (const NodeLog& log : logs) {
    if (log.error) {
      std::rethrow_exception(log.error);
    }
  }
}

std::vector<const CallRecord*> MergeByLogOnTime(const std::vector<NodeLog>& logs) {
  std::vector<const CallRecord*> rows;
  for (const NodeLog& log : logs) {
    for (const CallRecord& call : log.calls) {
      rows.push_back(&call);
    }
  }
  // Stable: equal times keep the logs' order and each log's own.
  std::stable_sort(rows.begin(), rows.end(), [](const CallRecord* a, const CallRecord* b) {
    return std::string_view(a->on_time).substr(0, 5) < std::string_view(b->on_time).substr(0, 5);
  });
  return rows;
}

}  // namespace vh::app
