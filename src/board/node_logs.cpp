#include "board/node_logs.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/failure/run_error.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/system/process.h"
#include "platform/system/resources.h"

namespace vh::board {
namespace {

// How a node log's scan ended.
enum class ScanEnd {
  kDone,          // read, left out, or failed with its error in the NodeLog
  kNoDescriptor,  // no descriptor left before it handed on a call: to be read again
  kNoMemory,      // no memory for its buffers before it handed on a call: the same
};

// Scans one node's log into `node`.
ScanEnd ScanNodeLog(std::size_t index,
                    NodeLog& node,
                    ScanDays days,
                    HideList& hide,
                    const NodeScanHandlers& handlers,
                    const LogMemory* memory) {
  try {
    RememberedLog log;
    try {
      log =
          OpenRememberedLog(memory, node.path, LogReading::kCopied, files::FileKinds::kRegularOnly);
    } catch (const files::LinkNotFollowed& refused) {
      node.left_out = refused.refusal();
      return ScanEnd::kDone;
    } catch (const RunError& error) {
      if (error.kind() != ErrorKind::kFileNotFound) {
        throw;
      }
      // A log that comes and goes (rotated, or a node's log made anew) has
      // nothing of today to give once it is gone.
      node.left_out = kGoneSinceMatched;
      return ScanEnd::kDone;
    }
    node.opened = true;
    node.line_ends = log.log.line_ends;
    const CallHandler on_call = [&](const CallRecord& record) {
      if (handlers.on_call) {
        handlers.on_call(index, static_cast<std::uint64_t>(node.calls), record);
      }
      ++node.calls;
    };
    MalformedHandler on_malformed;
    if (handlers.on_malformed) {
      on_malformed = [&](const MalformedRecord& malformed) {
        handlers.on_malformed(index, malformed);
      };
    }
    node.summary = ScanRememberedLog(memory, log, days, hide, on_call, on_malformed);
    if (handlers.on_log_end) {
      handlers.on_log_end(index);
    }
    node.scanned = true;
  } catch (const files::NoDescriptorLeft&) {
    node.error = std::current_exception();
    // Its calls handed on cannot be taken back: read again, they would
    // come twice.
    return node.calls > 0 ? ScanEnd::kDone : ScanEnd::kNoDescriptor;
  } catch (const std::bad_alloc&) {
    node.error = std::current_exception();
    return node.calls > 0 ? ScanEnd::kDone : ScanEnd::kNoMemory;
  } catch (...) {
    node.error = std::current_exception();
  }
  return ScanEnd::kDone;
}

// The logs whose scans found no descriptor left, to be read again.
class Deferred {
 public:
  void Add(std::size_t i) {
    const std::lock_guard<std::mutex> lock(mutex_);
    logs_.push_back(i);
  }
  // In the logs' order; called once the threads have ended.
  std::vector<std::size_t> Take() {
    std::sort(logs_.begin(), logs_.end());
    return std::move(logs_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::size_t> logs_;
};

}  // namespace

std::size_t NodeScanThreads(std::size_t logs) {
  const auto processors = static_cast<std::size_t>(system::ProcessorsToRunOn());
  const std::size_t by_descriptors = system::DescriptorsLeft() / kDescriptorsPerScan;
  const std::size_t by_memory = system::AddressSpaceLeft() / kAddressSpacePerScan;
  return std::max<std::size_t>(1, std::min({logs, processors, by_descriptors, by_memory}));
}

std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const system::Clock& clock,
                                  HideList& hide) {
  return ScanNodeLogs(paths, ScanDays::Today(clock), hide);
}

std::vector<NodeLog> ScanNodeLogs(const std::vector<std::string>& paths,
                                  const ScanDays& days,
                                  HideList& hide,
                                  const NodeScanHandlers& handlers,
                                  const LogMemory* memory) {
  std::vector<NodeLog> logs(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    logs[i].path = paths[i];
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_failed{std::numeric_limits<std::size_t>::max()};
  Deferred deferred;
  // Scans log i; kNoMemory when it was deferred for want of memory.
  const auto scan = [&](std::size_t i, bool may_defer) {
    if (i > first_failed.load()) {
      return ScanEnd::kDone;
    }
    const ScanEnd end = ScanNodeLog(i, logs[i], days, hide, handlers, memory);
    if (end != ScanEnd::kDone && may_defer) {
      // Other scans hold the descriptors or the memory: this log starts
      // over once they are given back.
      logs[i] = NodeLog();
      logs[i].path = paths[i];
      if (handlers.on_restart) {
        handlers.on_restart(i);
      }
      deferred.Add(i);
      return end;
    }
    if (logs[i].error) {
      std::size_t failed = first_failed.load();
      while (i < failed && !first_failed.compare_exchange_weak(failed, i)) {
      }
    }
    return ScanEnd::kDone;
  };
  // A helper that finds no memory for a scan stops, and leaves the logs to
  // fewer threads; this thread goes on to the last.
  const auto work = [&](bool helper) {
    for (std::size_t i = next++; i < logs.size(); i = next++) {
      if (scan(i, true) == ScanEnd::kNoMemory && helper) {
        return;
      }
    }
  };
  const std::size_t helpers = logs.empty() ? 0 : NodeScanThreads(logs.size()) - 1;
  {
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
      try {
        threads.emplace_back(work, true);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running share the logs
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    work(false);  // this thread takes its share
  }
  for (const std::size_t i : deferred.Take()) {
    scan(i, false);  // alone now: no descriptor or memory left is the log's error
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

}  // namespace vh::board
