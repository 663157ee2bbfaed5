#include "vespholo/bulletin_run.h"

#include "vespholo/bulletin_path.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/hide_list.h"
#include "vespholo/run_config.h"
#include "vespholo/scanner.h"
#include "vespholo/screens.h"

namespace vh::app {

void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinOpener& open_bulletin,
                      BulletinRunFacts& facts) {
  kit::Kit& kit = state.kit;
  state.config = ReadRunConfig(config_path);
  facts.config_read = true;
  CheckBulletinPath(state.config, config_path, state.env.working_dir);
  dos::ActivityLog log = dos::OpenActivityLog(state.config.log_path);
  facts.log_opened = true;
  facts.line_ends = log.line_ends;
  HideList hide(state.env.working_dir);
  const std::string bulletin_path = state.config.bulletin_path;
  BulletinWriter writer(kit, state.config.bbs_name, [&] { return open_bulletin(bulletin_path); });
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
