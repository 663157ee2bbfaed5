#include "vespholo/bulletin_run.h"

#include <optional>
#include <utility>
#include <vector>

#include "board/call_order.h"
#include "board/output_path.h"
#include "platform/files/spool/spool.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/screens.h"

namespace vh::app {

namespace {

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

// Where the rows go: the one log's straight to the bulletin as the scan
// meets them; a pattern's node logs' to a spool, each log's some at a
// time from its own thread, to be written in their merged order once all
// scans have ended, so that a busy board's day costs no more memory than
// a quiet one's.
class BulletinRows {
 public:
  BulletinRows(ProgramState& state,
               std::string config_path,
               const BulletinRunWay& way,
               BulletinRunFindings& facts)
      : state_(state), config_path_(std::move(config_path)), way_(way), facts_(facts) {}

  // The bulletin path checked, and the writer made, once the configuration
  // and the logs are known.
  void Prepare(const board::BoardRoadFindings& found) {
    board::CheckBulletinPath(found.config, config_path_, state_.env.working_dir,
                             found.logs.pattern ? found.logs.paths : std::vector<std::string>{});
    bulletin_path_ = found.config.bulletin_path;
    writer_.emplace(state_.kit, found.config.bbs_name,
                    [this] { return way_.open_bulletin(bulletin_path_); });
    if (found.logs.pattern) {
      batches_.assign(found.logs.paths.size(), files::SpoolBatch(spool_));
    }
  }

  void Take(std::size_t node, std::uint64_t number, const board::CallRecord& call) {
    if (batches_.empty()) {
      Write(call);
    } else {
      batches_[node].Add(board::CallOrderKey(board::CallOrder::kByLogOnTime, call, node, number),
                         board::EncodeCallRecord(call));
    }
  }
  void EndLog(std::size_t node) {
    if (!batches_.empty()) {
      batches_[node].Flush();
    }
  }
  // The node logs' rows, in their order.
  void WriteSpooled() {
    spool_.ForEach(
        [&](std::string_view, std::string_view call) { Write(board::DecodeCallRecord(call)); });
  }

  MeteredBulletinWriter* writer() { return writer_ ? &*writer_ : nullptr; }

 private:
  void Write(const board::CallRecord& call) {
    writer_->WriteCallRow(call);
    ++facts_.calls;
  }

  ProgramState& state_;
  std::string config_path_;
  const BulletinRunWay& way_;
  BulletinRunFindings& facts_;
  std::string bulletin_path_;
  std::optional<MeteredBulletinWriter> writer_;
  files::Spool spool_;
  std::vector<files::SpoolBatch> batches_;
};

}  // namespace

void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinRunWay& way,
                      BulletinRunFindings& facts) {
  BulletinRows rows(state, config_path, way, facts);
  board::BoardRoadWay road{
      .config_path = config_path,
      .working_dir = state.env.working_dir,
      .unreadable_hide_list = way.unreadable_hide_list,
      .streams = way.streams,
      .state_home = way.state_home,
      .on_logs_found = [&](const board::BoardRoadFindings& found) { rows.Prepare(found); },
      .on_logs_read = [&] { rows.WriteSpooled(); },
      .handlers = {},
  };
  road.handlers.on_call = [&](std::size_t node, std::uint64_t number,
                              const board::CallRecord& call) { rows.Take(node, number, call); };
  road.handlers.on_log_end = [&](std::size_t node) { rows.EndLog(node); };
  const auto note_left_out = [&] {
    state.warnings.insert(state.warnings.end(), facts.left_out.begin(), facts.left_out.end());
  };
  try {
    board::TakeBoardRoad(road, board::ScanDays::Today(*state.env.clock), facts);
  } catch (...) {
    note_left_out();
    throw;
  }
  note_left_out();
  if (!facts.log_stream.empty()) {
    return;
  }
  // A day whose callers were all hidden, or whose only call is still on
  // line, has nothing to show: the old bulletin stays, as on a quiet day.
  MeteredBulletinWriter& writer = *rows.writer();
  if (writer.rows_written()) {
    FinishBulletin(state, writer);
  } else {
    ShowNoCallsScreen(state.kit);
  }
}

}  // namespace vh::app
