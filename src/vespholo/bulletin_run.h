#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/activity_log.h"
#include "board/node_logs.h"
#include "board/run_config.h"
#include "platform/files/byte_sink.h"
#include "vespholo/program_state.h"

namespace vh::app {

/// Opens the bulletin at the path from the configuration; called at the
/// first row. A run replaces the file; a check only looks.
using BulletinOpener = std::function<std::unique_ptr<files::ByteSink>(const std::string& path)>;

/// What a bulletin run does with a single log that is no regular file (a
/// FIFO, a device), whose data comes as it is written.
enum class StreamLogs {
  kRead,   // reads it as it comes (a run)
  kLeave,  // leaves it unopened and unread: its data is its writer's (a check)
};

/// What a bulletin run has learned, as far as it got.
struct BulletinRunFacts {
  bool config_read = false;  // `config` holds the configuration
  board::RunConfig config;
  bool log_opened = false;            // the one log opened, or a pattern's node logs found
  bool log_pattern = false;           // the log path is a pattern: the logs are in `nodes`
  std::vector<board::NodeLog> nodes;  // each node's log, as far as it was scanned
  board::LogLineEnds line_ends = board::LogLineEnds::kCrLf;
  std::string log_stream;         // StreamLogs::kLeave: what the log is ("a FIFO"), left unread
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
/// path that is a pattern (board::FindActivityLogs) names the logs of a
/// multi-node board: they are scanned at once (board::ScanNodeLogs) and, when all
/// have ended without error, their calls are written in the order of
/// board::MergeByLogOnTime. Failures are RunErrors, with `facts` holding what was
/// learned before them; an error in any node log writes nothing. With
/// StreamLogs::kLeave a single log that is no regular file ends the steps
/// before it is opened, `log_stream` saying what it is.
void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinOpener& open_bulletin,
                      BulletinRunFacts& facts,
                      StreamLogs streams = StreamLogs::kRead);

}  // namespace vh::app
