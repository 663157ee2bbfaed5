#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/byte_sink.h"
#include "vespholo/activity_log.h"
#include "vespholo/node_logs.h"
#include "vespholo/program_state.h"
#include "vespholo/run_config.h"

namespace vh::app {

/// Opens the bulletin at the path from the configuration; called at the
/// first row. A run replaces the file; a check only looks.
using BulletinOpener = std::function<std::unique_ptr<files::ByteSink>(const std::string& path)>;

/// What a bulletin run has learned, as far as it got.
struct BulletinRunFacts {
  bool config_read = false;  // `config` holds the configuration
  RunConfig config;
  bool log_opened = false;     // the one log opened, or a pattern's node logs found
  bool log_pattern = false;    // the log path is a pattern: the logs are in `nodes`
  std::vector<NodeLog> nodes;  // each node's log, as far as it was scanned
  LogLineEnds line_ends = LogLineEnds::kCrLf;
  bool scanned = false;           // the scan reached the end of the log
  long calls = 0;                 // calls written to the bulletin
  long hidden = 0;                // calls of today the hide list kept out
  bool call_on_line = false;      // a call of today, not hidden, is still on line
  bool bulletin_written = false;  // the footer is written and the bulletin committed
};

/// A bulletin run after its title windows: reads the configuration at
/// config_path into facts.config, checks the bulletin path, opens the
/// activity log and scans it, writing each call of today that is not
/// hidden to the bulletin (opened at the first row), then writes the
/// footer, or shows the no-calls screen when no row was written. A log
/// path that is a pattern (FindActivityLogs) names the logs of a
/// multi-node board: they are scanned at once (ScanNodeLogs) and, when all
/// have ended without error, their calls are written in the order of
/// MergeByLogOnTime. Failures are RunErrors, with `facts` holding what was
/// learned before them; an error in any node log writes nothing.
void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinOpener& open_bulletin,
                      BulletinRunFacts& facts);

}  // namespace vh::app
