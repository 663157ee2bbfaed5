#include "board/board_road.h"

#include <sys/stat.h>

#include <cstdint>

#include "board/scanner.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/file_place.h"

namespace vh::board {
namespace {

// What the single log is when it is something read as it comes (a FIFO, a
// device), else empty; found without opening it.
std::string StreamKind(const std::string& path) {
  const files::FilePlaceResult located = files::LocateFile(path);
  if (!located.place || !located.place->exists) {
    return {};  // opening it says why
  }
  const mode_t mode = located.place->info.st_mode;
  return S_ISREG(mode) || S_ISDIR(mode) ? std::string() : std::string(files::SpecialFileKind(mode));
}

// The one log, its calls handed on as node 0's. False when it is a stream
// that `way` leaves unread.
bool ScanOneLog(const BoardRoadWay& way,
                const ScanDays& days,
                const LogMemory* memory,
                HideList& hide,
                BoardRoadFindings& facts) {
  const std::string& path = facts.logs.paths.front();
  if (way.streams == StreamLogs::kLeave) {
    facts.log_stream = StreamKind(path);
    if (!facts.log_stream.empty()) {
      return false;  // opening it could wait for a writer, reading it take the writer's data
    }
  }
  // Looked at as a regular file: one swapped for a FIFO since is refused
  // at once rather than waited for.
  RememberedLog log = OpenRememberedLog(
      memory, path, LogReading::kMapped,
      way.streams == StreamLogs::kLeave ? files::FileKinds::kRegularOnly : files::FileKinds::kAny);
  facts.log_opened = true;
  facts.line_ends = log.log.line_ends;
  const NodeScanHandlers& handlers = way.handlers;
  std::uint64_t number = 0;
  const CallHandler on_call = [&](const CallRecord& call) {
    if (handlers.on_call) {
      handlers.on_call(0, number, call);
    }
    ++number;
  };
  MalformedHandler on_malformed;
  if (handlers.on_malformed) {
    on_malformed = [&](const MalformedRecord& record) { handlers.on_malformed(0, record); };
  }
  ScanDays scan_days = days;
  facts.call_on_line =
      ScanRememberedLog(memory, log, scan_days, hide, on_call, on_malformed).call_on_line;
  if (handlers.on_log_end) {
    handlers.on_log_end(0);
  }
  return true;
}

// The node logs, all at once; the first one's error once all have ended.
void ScanNodes(const BoardRoadWay& way,
               const ScanDays& days,
               const LogMemory* memory,
               HideList& hide,
               BoardRoadFindings& facts) {
  facts.log_opened = true;
  facts.nodes = ScanNodeLogs(facts.logs.paths, days, hide, way.handlers, memory);
  for (const NodeLog& node : facts.nodes) {
    if (!node.left_out.empty()) {
      facts.left_out.push_back(files::QuotedFileName("activity log", node.path) +
                               " is left out: " + node.left_out);
    }
  }
  ThrowFirstNodeError(facts.nodes);
  for (const NodeLog& node : facts.nodes) {
    facts.call_on_line = facts.call_on_line || node.summary.call_on_line;
  }
}

}  // namespace

void TakeBoardRoad(const BoardRoadWay& way, const ScanDays& days, BoardRoadFindings& facts) {
  facts.config = ReadRunConfig(way.config_path);
  facts.config_read = true;
  facts.logs = FindActivityLogs(facts.config.log_path);
  if (way.on_logs_found) {
    way.on_logs_found(facts);
  }
  if (facts.logs.pattern && facts.logs.paths.empty()) {
    ThrowNoLogMatches(facts.config.log_path);
  }
  HideList hide(way.working_dir, way.unreadable_hide_list);
  // What the hide list did is known however the scan ends.
  struct NoteHideList {
    HideList& hide;
    BoardRoadFindings& facts;
    ~NoteHideList() {
      facts.hidden = hide.hidden();
      facts.hide_list_cause = hide.unread_cause();
    }
  } note_hide_list{hide, facts};
  std::optional<LogMemory> memory;
  if (way.state_home) {
    memory.emplace(way.state_home, days);
  }
  const LogMemory* remembering = memory ? &*memory : nullptr;
  if (facts.logs.pattern) {
    ScanNodes(way, days, remembering, hide, facts);
  } else if (!ScanOneLog(way, days, remembering, hide, facts)) {
    return;
  }
  if (way.on_logs_read) {
    way.on_logs_read();
  }
  facts.scanned = true;
}

}  // namespace vh::board
