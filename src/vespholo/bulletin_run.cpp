#include "vespholo/bulletin_run.h"

#include "vespholo/bulletin_path.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/hide_list.h"
#include "vespholo/log_pattern.h"
#include "vespholo/run_config.h"
#include "vespholo/scanner.h"
#include "vespholo/screens.h"

namespace vh::app {

namespace {

// The calls of today of every log the pattern matched, written in their
// merged order once all scans have ended.
void WriteNodeLogs(ProgramState& state,
                   const std::vector<std::string>& paths,
                   HideList& hide,
                   BulletinWriter& writer,
                   BulletinRunFacts& facts) {
  if (paths.empty()) {
    ThrowNoLogMatches(facts.config.log_path);
  }
  facts.log_opened = true;
  facts.nodes = ScanNodeLogs(paths, *state.env.clock, hide);
  ThrowFirstNodeError(facts.nodes);
  for (const NodeLog& node : facts.nodes) {
    facts.call_on_line = facts.call_on_line || node.summary.call_on_line;
  }
  for (const CallRecord* call : MergeByLogOnTime(facts.nodes)) {
    writer.WriteCallRow(*call);
    ++facts.calls;
  }
}

// The calls of today of the one log, each written as the scan meets it.
void WriteOneLog(ProgramState& state,
                 HideList& hide,
                 BulletinWriter& writer,
                 BulletinRunFacts& facts) {
  ActivityLog log = OpenActivityLog(facts.config.log_path);
  facts.log_opened = true;
  facts.line_ends = log.line_ends;
  const auto write_row = [&](const CallRecord& record) {
    writer.WriteCallRow(record);
    ++facts.calls;
  };
  facts.call_on_line = ScanActivityLog(*log.reader, *state.env.clock, hide, write_row).call_on_line;
}

// The footer, and the bulletin in place of the old one.
void FinishBulletin(ProgramState& state, BulletinWriter& writer) {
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
                      BulletinRunFacts& facts) {
  kit::Kit& kit = state.kit;
  facts.config = ReadRunConfig(config_path);
  facts.config_read = true;
  const LogFiles logs = FindActivityLogs(facts.config.log_path);
  facts.log_pattern = logs.pattern;
  CheckBulletinPath(facts.config, config_path, state.env.working_dir,
                    logs.pattern ? logs.paths : std::vector<std::string>{});
  HideList hide(state.env.working_dir, way.unreadable_hide_list);
  const std::string bulletin_path = facts.config.bulletin_path;
  BulletinWriter writer(kit, facts.config.bbs_name,
                        [&] { return way.open_bulletin(bulletin_path); });
  const auto note_hide_list = [&] {
    facts.hidden = hide.hidden();
    facts.hide_list_cause = hide.unread_cause();
  };
  try {
    if (logs.pattern) {
      WriteNodeLogs(state, logs.paths, hide, writer, facts);
    } else {
      WriteOneLog(state, hide, writer, facts);
    }
  } catch (...) {
    note_hide_list();
    throw;
  }
  note_hide_list();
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
