#include "vespholo/bulletin_run.h"

#include <sys/stat.h>

#include "board/call_order.h"
#include "board/hide_list.h"
#include "board/log_pattern.h"
#include "board/output_path.h"
#include "board/run_config.h"
#include "board/scanner.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/file_place.h"
#include "platform/files/spool/spool.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/screens.h"

namespace vh::app {

namespace {

// The calls of today of every log the pattern matched, written in their
// merged order once all scans have ended. Until then they wait in a spool,
// so that a busy board's day costs no more memory than a quiet one's.
void WriteNodeLogs(ProgramState& state,
                   const std::vector<std::string>& paths,
                   board::HideList& hide,
                   MeteredBulletinWriter& writer,
                   BulletinRunFindings& facts) {
  if (paths.empty()) {
    board::ThrowNoLogMatches(facts.config.log_path);
  }
  facts.log_opened = true;
  files::Spool rows;
  // Each log's calls go to the spool some at a time from its own thread.
  std::vector<files::SpoolBatch> batches(paths.size(), files::SpoolBatch(rows));
  board::NodeScanHandlers handlers;
  handlers.on_call = [&](std::size_t node, std::uint64_t number, const board::CallRecord& call) {
    batches[node].Add(board::CallOrderKey(board::CallOrder::kByLogOnTime, call, node, number),
                      board::EncodeCallRecord(call));
  };
  handlers.on_log_end = [&](std::size_t node) { batches[node].Flush(); };
  facts.nodes =
      board::ScanNodeLogs(paths, board::ScanDays::Today(*state.env.clock), hide, handlers);
  for (const board::NodeLog& node : facts.nodes) {
    if (!node.left_out.empty()) {
      state.warnings.push_back(files::QuotedFileName("activity log", node.path) +
                               " is left out: " + node.left_out);
    }
  }
  board::ThrowFirstNodeError(facts.nodes);
  for (const board::NodeLog& node : facts.nodes) {
    facts.call_on_line = facts.call_on_line || node.summary.call_on_line;
  }
  rows.ForEach([&](std::string_view, std::string_view call) {
    writer.WriteCallRow(board::DecodeCallRecord(call));
    ++facts.calls;
  });
}

// What the single log is when it is something a run reads as it comes (a
// FIFO, a device), else empty; found without opening it.
std::string StreamKind(const std::string& path) {
  const files::FilePlaceResult located = files::LocateFile(path);
  if (!located.place || !located.place->exists) {
    return {};  // opening it says why
  }
  const mode_t mode = located.place->info.st_mode;
  return S_ISREG(mode) || S_ISDIR(mode) ? std::string() : std::string(files::SpecialFileKind(mode));
}

// The calls of today of the one log, each written as the scan meets it.
// False when the log is a stream that `streams` leaves unread.
bool WriteOneLog(ProgramState& state,
                 StreamLogs streams,
                 board::HideList& hide,
                 MeteredBulletinWriter& writer,
                 BulletinRunFindings& facts) {
  if (streams == StreamLogs::kLeave) {
    facts.log_stream = StreamKind(facts.config.log_path);
    if (!facts.log_stream.empty()) {
      return false;  // opening it could wait for a writer, reading it take the writer's data
    }
  }
  // Looked at as a regular file: one swapped for a FIFO since is refused
  // at once rather than waited for.
  board::ActivityLog log = board::OpenActivityLog(
      facts.config.log_path, board::LogReading::kMapped,
      streams == StreamLogs::kLeave ? files::FileKinds::kRegularOnly : files::FileKinds::kAny);
  facts.log_opened = true;
  facts.line_ends = log.line_ends;
  const auto write_row = [&](const board::CallRecord& record) {
    writer.WriteCallRow(record);
    ++facts.calls;
  };
  facts.call_on_line =
      board::ScanActivityLog(*log.reader, *state.env.clock, hide, write_row).call_on_line;
  return true;
}

// The footer, and the bulletin in place of the old one.
void FinishBulletin(ProgramState& state, MeteredBulletinWriter& writer) {
  try {
    writer.WriteBulletinFooter();
  } catch (...) {
    // An interruption while the meter runs to its end comes after the new
    // bulletin is in place: what the sysop is told says so.
    state.bulletin_written = writer.finished();
    throw;
  }
  state.bulletin_written = true;
}

}  // namespace

void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinRunWay& way,
                      BulletinRunFindings& facts) {
  kit::Kit& kit = state.kit;
  facts.config = board::ReadRunConfig(config_path);
  facts.config_read = true;
  const board::LogFiles logs = board::FindActivityLogs(facts.config.log_path);
  facts.log_pattern = logs.pattern;
  board::CheckBulletinPath(facts.config, config_path, state.env.working_dir,
                           logs.pattern ? logs.paths : std::vector<std::string>{});
  board::HideList hide(state.env.working_dir, way.unreadable_hide_list);
  const std::string bulletin_path = facts.config.bulletin_path;
  MeteredBulletinWriter writer(kit, facts.config.bbs_name,
                               [&] { return way.open_bulletin(bulletin_path); });
  const auto note_hide_list = [&] {
    facts.hidden = hide.hidden();
    facts.hide_list_cause = hide.unread_cause();
  };
  bool read = true;
  try {
    if (logs.pattern) {
      WriteNodeLogs(state, logs.paths, hide, writer, facts);
    } else {
      read = WriteOneLog(state, way.streams, hide, writer, facts);
    }
  } catch (...) {
    note_hide_list();
    throw;
  }
  note_hide_list();
  if (!read) {
    return;
  }
  facts.scanned = true;
  // A day whose callers were all hidden, or whose only call is still on
  // line, has nothing to show: the old bulletin stays, as on a quiet day.
  if (writer.rows_written()) {
    FinishBulletin(state, writer);
  } else {
    ShowNoCallsScreen(kit);
  }
}

}  // namespace vh::app
