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
  facts.hidden = hide.hidden();
  ThrowFirstNodeError(facts.nodes);
  for (const NodeLog& node : facts.nodes) {
    facts.call_on_line = facts.call_on_line || node.summary.call_on_line;
  }
  for (const CallRecord* call : MergeByLogOnTime(facts.nodes)) {
    writer.WriteCallRow(*call);
    ++facts.calls;
  }
}

}  // namespace

void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinOpener& open_bulletin,
                      BulletinRunFacts& facts) {
  kit::Kit& kit = state.kit;
  facts.config = ReadRunConfig(config_path);
  facts.config_read = true;
  const LogFiles logs = FindActivityLogs(facts.config.log_path);
  facts.log_pattern = logs.pattern;
  CheckBulletinPath(facts.config, config_path, state.env.working_dir,
                    logs.pattern ? logs.paths : std::vector<std::string>{});
  HideList hide(state.env.working_dir);
  const std::string bulletin_path = facts.config.bulletin_path;
  BulletinWriter writer(kit, facts.config.bbs_name, [&] { return open_bulletin(bulletin_path); });
  if (logs.pattern) {
    WriteNodeLogs(state, logs.paths, hide, writer, facts);
  } else {
    ActivityLog log = OpenActivityLog(facts.config.log_path);
    facts.log_opened = true;
    facts.line_ends = log.line_ends;
    const auto write_row = [&](const CallRecord& record) {
      writer.WriteCallRow(record);
      ++facts.calls;
    };
    try {
      facts.call_on_line =
          ScanActivityLog(*log.reader, *state.env.clock, hide, write_row).call_on_line;
    } catch (...) {
      facts.hidden = hide.hidden();
      throw;
    }
    facts.hidden = hide.hidden();
  }
  facts.scanned = true;
  // A day whose callers were all hidden, or whose only call is still on
  // line, has nothing to show: the old bulletin stays, as on a quiet day.
  if (writer.rows_written()) {
    writer.WriteBulletinFooter();
    facts.bulletin_written = true;
  } else {
    ShowNoCallsScreen(kit);
  }
}

}  // namespace vh::app
